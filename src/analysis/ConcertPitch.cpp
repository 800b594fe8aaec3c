#include "analysis/ConcertPitch.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <numbers>

namespace harkwell {

namespace {

constexpr double kBlockSeconds = 0.08;
constexpr double kTwoPi = 2.0 * std::numbers::pi;
// The histogram that finds where most of the strength lies: one-cent bins,
// smoothed over this many cents either side.
constexpr int kSemitoneCents = 100;
constexpr int kSmoothingCents = 6;
constexpr int kRefinements = 8;

double DbFactor(double db) { return std::pow(10.0, db / 20.0); }

// An offset in cents brought into -50..50: a semitone away is no offset.
double Folded(double cents) { return cents - kSemitoneCents * std::round(cents / kSemitoneCents); }

double Wrapped(double phase) { return phase - kTwoPi * std::round(phase / kTwoPi); }

}  // namespace

std::size_t ConcertPitch::BlockSizeAt(std::int32_t sampleRate)
{
    std::size_t block = 256;
    while (static_cast<double>(block) < kBlockSeconds * std::clamp(sampleRate, 1, 192000)) block *= 2;
    return block;
}

ConcertPitch::ConcertPitch(std::int32_t sampleRate, ConcertPitchSettings settings)
    : sampleRate_(std::clamp(sampleRate, 1, 192000)), settings_(settings), block_(BlockSizeAt(sampleRate)),
      hop_(block_ / 4), transform_(block_), window_(block_), samples_(block_ + hop_), input_(block_),
      early_(block_ / 2 + 1), late_(block_ / 2 + 1), magnitude_(block_ / 2 + 1)
{
    for (std::size_t j = 0; j < block_; ++j)
        window_[j] = 0.5 - 0.5 * std::cos(kTwoPi * (double(j) + 0.5) / double(block_));
    // Partial b over partial a of one note, a up to 4 and b up to 12, leaving
    // out the octaves, which lie on the grid.
    for (int a = 1; a <= 4; ++a)
        for (int b = a + 1; b <= 12; ++b) {
            const double cents = 1200.0 * std::log2(double(b) / a);
            if (std::abs(Folded(cents)) < 0.5) continue;
            if (std::none_of(intervals_.begin(), intervals_.end(), [&](double c) { return std::abs(c - cents) < 1e-9; }))
                intervals_.push_back(cents);
        }
}

double ConcertPitch::A4OfCents(double cents) { return kStandardA4Hz * std::exp2(cents / 1200.0); }

double ConcertPitch::CentsOfA4(double a4Hz) { return 1200.0 * std::log2(a4Hz / kStandardA4Hz); }

ConcertPitchEstimate ConcertPitch::Estimate(const TuneSamples& tune, std::int64_t first, std::int64_t frames)
{
    ConcertPitchEstimate estimate;
    partials_.clear();
    if (!tune.Readable() || first < 0 || frames < 0 || first + frames > tune.FrameCount()) {
        estimate.outcome = ConcertPitchEstimate::Outcome::Unreadable;
        return estimate;
    }
    if (frames < ShortestStretch()) return estimate;
    // Places spread evenly from the first frame to the last whole measure.
    const std::int64_t room = frames - ShortestStretch();
    const auto hop = static_cast<std::int64_t>(hop_);
    const std::int64_t places = std::clamp<std::int64_t>(room / hop + 1, 1, std::max(settings_.mostBlocks, 1));
    for (std::int64_t i = 0; i < places; ++i) {
        const std::int64_t at = places == 1 ? first : first + room * i / (places - 1);
        if (!MeasureBlock(tune, at)) {
            estimate.outcome = ConcertPitchEstimate::Outcome::Unreadable;
            return estimate;
        }
    }
    return Settle();
}

bool ConcertPitch::MeasureBlock(const TuneSamples& tune, std::int64_t first)
{
    if (!ReadFirstChannel(tune, first, samples_)) return false;
    for (std::size_t j = 0; j < block_; ++j) input_[j] = window_[j] * samples_[j];
    transform_.Transform(input_.data(), early_.data());
    for (std::size_t j = 0; j < block_; ++j) input_[j] = window_[j] * samples_[j + hop_];
    transform_.Transform(input_.data(), late_.data());

    const double binHz = double(sampleRate_) / double(block_);
    const auto lowest = std::max<std::size_t>(static_cast<std::size_t>(std::ceil(settings_.lowestHz / binHz)), 2);
    const auto highest = std::min(static_cast<std::size_t>(settings_.highestHz / binHz), block_ / 2 - 2);
    if (lowest >= highest) return true;
    for (std::size_t k = lowest - 2; k <= highest + 2; ++k) magnitude_[k] = std::abs(early_[k]);

    // The block's floor: the median level of the band, where noise and the
    // skirts of the partials lie.
    sorted_.assign(magnitude_.begin() + static_cast<std::ptrdiff_t>(lowest),
                   magnitude_.begin() + static_cast<std::ptrdiff_t>(highest) + 1);
    const auto middle = sorted_.begin() + static_cast<std::ptrdiff_t>(sorted_.size() / 2);
    std::nth_element(sorted_.begin(), middle, sorted_.end());
    const double strongest = *std::max_element(sorted_.begin(), sorted_.end());
    if (!(strongest > 0.0)) return true;
    const double threshold =
        std::max(*middle * DbFactor(settings_.aboveFloorDb), strongest * DbFactor(-settings_.belowStrongestDb));
    const double steady = DbFactor(settings_.steadyDb);

    peaks_.clear();
    for (std::size_t k = lowest; k <= highest; ++k) {
        const double m = magnitude_[k];
        // A clear peak: above its neighbours two bins either way, so that its
        // main lobe is its own.
        if (!(m > threshold) || !(m > magnitude_[k - 1]) || m < magnitude_[k + 1] || m < magnitude_[k - 2] ||
            m < magnitude_[k + 2])
            continue;
        const double later = std::abs(late_[k]);
        if (later > m * steady || later * steady < m) continue;
        // The phase's advance over the hop beyond what bin k's own frequency gives.
        const double expected = kTwoPi * double(k) * double(hop_) / double(block_);
        const double deviation = Wrapped(std::arg(late_[k]) - std::arg(early_[k]) - expected);
        const double offsetBins = deviation * double(block_) / (kTwoPi * double(hop_));
        // A steady sine's peak lies within half a bin of its frequency.
        if (std::abs(offsetBins) > 0.6) continue;
        peaks_.push_back({(double(k) + offsetBins) * binHz, m});
    }
    KeepGridPartials();
    return true;
}

void ConcertPitch::KeepGridPartials()
{
    // The peaks are low to high, so each interval's lower partial is found by bisection.
    const double tolerance = std::exp2(settings_.harmonicCents / 1200.0);
    for (const Peak& peak : peaks_) {
        const bool harmonic = std::any_of(intervals_.begin(), intervals_.end(), [&](double cents) {
            const double lower = peak.hz / std::exp2(cents / 1200.0);
            const auto at = std::lower_bound(peaks_.begin(), peaks_.end(), lower / tolerance,
                                             [](const Peak& p, double hz) { return p.hz < hz; });
            return at != peaks_.end() && at->hz <= lower * tolerance;
        });
        if (!harmonic) partials_.push_back({Folded(1200.0 * std::log2(peak.hz / kStandardA4Hz)), peak.weight});
    }
    peaks_.clear();
}

ConcertPitchEstimate ConcertPitch::Settle() const
{
    ConcertPitchEstimate estimate;
    estimate.outcome = ConcertPitchEstimate::Outcome::NoClearPartials;
    estimate.partials = static_cast<int>(partials_.size());
    if (partials_.empty()) return estimate;

    // Where most of the strength lies, to start from.
    std::array<double, kSemitoneCents> histogram{};
    for (const Partial& p : partials_) {
        const int bin = static_cast<int>(std::floor(p.cents + 50.0)) % kSemitoneCents;
        histogram[static_cast<std::size_t>((bin + kSemitoneCents) % kSemitoneCents)] += p.weight;
    }
    double best = -1.0;
    double centre = 0.0;
    for (int bin = 0; bin < kSemitoneCents; ++bin) {
        double sum = 0.0;
        for (int d = -kSmoothingCents; d <= kSmoothingCents; ++d)
            sum += (kSmoothingCents + 1 - std::abs(d)) *
                   histogram[static_cast<std::size_t>((bin + d + kSemitoneCents) % kSemitoneCents)];
        if (sum > best) {
            best = sum;
            centre = bin + 0.5 - 50.0;
        }
    }

    // The mean angle of the partials near it, each weighed less the farther it lies.
    const double agree = settings_.agreeCents;
    for (int round = 0; round < kRefinements; ++round) {
        std::complex<double> sum;
        for (const Partial& p : partials_) {
            const double d = Folded(p.cents - centre);
            if (std::abs(d) >= agree) continue;
            const double u = 1.0 - (d / agree) * (d / agree);
            sum += p.weight * u * u * std::polar(1.0, kTwoPi * p.cents / kSemitoneCents);
        }
        if (std::abs(sum) == 0.0) break;
        centre = std::arg(sum) / kTwoPi * kSemitoneCents;
    }

    double all = 0.0, agreeing = 0.0;
    for (const Partial& p : partials_) {
        all += p.weight;
        if (std::abs(Folded(p.cents - centre)) < agree) {
            agreeing += p.weight;
            ++estimate.agreeing;
        }
    }
    if (estimate.agreeing < settings_.fewestAgreeing || agreeing < settings_.leastAgreeingShare * all) return estimate;
    estimate.outcome = ConcertPitchEstimate::Outcome::Estimated;
    estimate.cents = centre;
    estimate.a4Hz = A4OfCents(centre);
    return estimate;
}

ConcertPitchEstimate EstimateConcertPitch(const TuneSamples& tune, std::int64_t first, std::int64_t frames)
{
    return ConcertPitch(tune.sampleRate).Estimate(tune, first, frames);
}

}  // namespace harkwell
