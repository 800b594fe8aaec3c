/*
 * Measures how sharply a tune's spectrum rises from block to block over a stretch, then answers
 * questions about single notes near a frame. Measure must run first. It reads windowed blocks a
 * quarter block apart and keeps every block's complex spectrum and magnitudes, including extra
 * blocks either side for the margin. It then turns the inner blocks' log-compressed magnitudes
 * into one flux value per hop. StrongestNear and Typical read the flux, while BandLevel,
 * NoteNovelty and NoteLevel read the kept block nearest a frame.
 */
#include "analysis/OnsetStrength.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace harkwell {

namespace {

constexpr double kBlockSeconds = 0.023;
constexpr double kCompression = 1000.0;
constexpr double kLargestProminence = 40.0;
constexpr int kLevelPartials = 6;
constexpr double kHighestLevelHz = 6000.0;

}  // namespace

OnsetStrength::OnsetStrength(std::int32_t sampleRate)
    : block_([sampleRate] {
          std::size_t block = 64;
          while (static_cast<double>(block) < kBlockSeconds * std::clamp(sampleRate, 1, 192000)) block *= 2;
          return block;
      }()),
      hop_(block_ / 4), transform_(block_), window_(block_),
      binHz_(double(std::clamp(sampleRate, 1, 192000)) / double(block_))
{
    // The raised cosine is sampled at half-frame offsets, so it is symmetric and neither end
    // weight is 0.
    for (std::size_t j = 0; j < block_; ++j)
        window_[j] = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * (double(j) + 0.5) / double(block_));
}

bool OnsetStrength::Measure(const TuneSamples& tune, std::int64_t first, std::int64_t frames, std::int64_t margin)
{
    flux_.clear();
    levels_.clear();
    first_ = first;
    if (!tune.Readable()) return false;
    const std::int64_t total = tune.FrameCount();
    const auto hop = static_cast<std::int64_t>(hop_);
    const std::int64_t steps = std::max<std::int64_t>(frames / hop, 0);
    const std::size_t bins = block_ / 2 + 1;
    const auto blocks = static_cast<std::size_t>(steps) + 1;
    // The levels' blocks on the same hops, `aside` of them either side of the flux's.
    const auto aside = static_cast<std::size_t>(std::max<std::int64_t>(margin, 0) / hop);
    // With frames 1000, margin 600 and hop 256, there are 4 flux blocks, and 2 extra level blocks
    // either side starting two hops before first.
    levelsFirst_ = first - static_cast<std::int64_t>(aside) * hop;
    levels_.assign((blocks + 2 * aside) * bins, 0.0f);
    spectra_.assign((blocks + 2 * aside) * bins, {});
    std::vector<float> magnitudes(blocks * bins);  // block after block
    std::vector<std::int16_t> samples(block_);
    std::vector<double> input(block_);
    std::vector<RealFourierTransform::Complex> spectrum(bins);
    float peak = 0.0f;
    // Level block i is centred on levelsFirst_ + i hop; flux block i - aside on first + (i - aside) hop.
    for (std::size_t i = 0; i < blocks + 2 * aside; ++i) {
        const std::int64_t start = levelsFirst_ + static_cast<std::int64_t>(i) * hop - static_cast<std::int64_t>(block_ / 2);
        const std::int64_t from = std::clamp<std::int64_t>(start, 0, total);
        const std::int64_t to = std::clamp<std::int64_t>(start + static_cast<std::int64_t>(block_), 0, total);
        // Frames outside the tune stay 0. A block starting at -300 reads frames 0 to 723 into
        // samples 300 onward.
        std::fill(samples.begin(), samples.end(), std::int16_t{0});
        if (to > from &&
            !ReadFirstChannel(tune, from, std::span(samples).subspan(static_cast<std::size_t>(from - start),
                                                                     static_cast<std::size_t>(to - from))))
            return false;
        for (std::size_t j = 0; j < block_; ++j) input[j] = window_[j] * samples[j];
        transform_.Transform(input.data(), spectrum.data());
        float* level = levels_.data() + i * bins;
        std::complex<float>* kept = spectra_.data() + i * bins;
        for (std::size_t k = 0; k < bins; ++k) {
            kept[k] = std::complex<float>(spectrum[k]);
            level[k] = std::sqrt(std::norm(kept[k]));  // std::abs takes the slow, overflow-safe way
        }
        // Margin blocks feed only the level and phase queries.
        if (i < aside || i >= aside + blocks) continue;
        float* magnitude = magnitudes.data() + (i - aside) * bins;
        for (std::size_t k = 0; k < bins; ++k) {
            magnitude[k] = level[k];
            peak = std::max(peak, magnitude[k]);
        }
    }
    flux_.assign(blocks, 0.0);
    if (!(peak > 0.0f)) return true;
    // Scaling by the stretch's loudest bin keeps the flux the same at any gain: that bin becomes
    // log1p(1000), about 6.9.
    const float gain = static_cast<float>(kCompression) / peak;
    for (float& m : magnitudes) m = std::log1p(gain * m);
    // Flux i sums only the rises from block i - 1, leaving out the DC bin. flux_[0] stays 0.
    for (std::size_t i = 1; i < blocks; ++i) {
        const float* now = magnitudes.data() + i * bins;
        const float* then = now - bins;
        float rise = 0.0f;
        for (std::size_t k = 1; k < bins; ++k) rise += std::max(now[k] - then[k], 0.0f);
        flux_[i] = rise;
    }
    return true;
}

OnsetStrength::Peak OnsetStrength::StrongestNear(std::int64_t frame, std::int64_t tolerance) const
{
    const auto hop = static_cast<std::int64_t>(hop_);
    // Step i rises between the blocks centred half a hop either side of first_ + (i - 0.5) hop.
    const auto stepAt = [&](std::int64_t f) { return (f - first_) / hop + 1; };
    // Starting at 1 keeps i - 1 valid. With first_ 0 and hop 256, frame 1000 with tolerance 300
    // searches steps 3 to 6. An empty flux returns the frame with strength 0.
    const std::int64_t from = std::max<std::int64_t>(stepAt(frame - tolerance), 1);
    const std::int64_t to = std::min<std::int64_t>(stepAt(frame + tolerance), static_cast<std::int64_t>(flux_.size()) - 1);
    Peak best{frame, 0.0};
    const auto last = static_cast<std::int64_t>(flux_.size()) - 1;
    for (std::int64_t i = from; i <= to; ++i) {
        const double here = flux_[static_cast<std::size_t>(i)];
        // Only a peak counts: the slope of a start further off is none.
        const bool peak = here >= flux_[static_cast<std::size_t>(i - 1)] && (i == last || here > flux_[static_cast<std::size_t>(i + 1)]);
        if (peak && here > best.strength) {
            best.strength = flux_[static_cast<std::size_t>(i)];
            best.frame = first_ + i * hop - hop / 2;
        }
    }
    return best;
}

}  // namespace harkwell

namespace harkwell {

std::size_t OnsetStrength::LevelBlock(std::int64_t frame) const
{
    const std::size_t blocks = levels_.size() / (block_ / 2 + 1);
    // The frame is rounded to the nearest level block and clamped to the ends. Callers first check
    // that a block exists, since with none blocks - 1 would wrap.
    return static_cast<std::size_t>(
        std::clamp(std::round(double(frame - levelsFirst_) / static_cast<double>(hop_)), 0.0, double(blocks - 1)));
}

std::pair<std::size_t, std::size_t> OnsetStrength::PartialBins(double hz) const
{
    const std::size_t bins = block_ / 2 + 1;
    const double halfSemitone = std::exp2(0.5 / 12.0);
    const double centre = hz / binHz_;
    const auto nearest = static_cast<std::size_t>(std::round(centre));
    // These are the bins within half a semitone of hz, always including the nearest one and never
    // bin 0. For 440 Hz at 43.07 Hz bins, the centre is 10.22 and the window 9.93 to 10.52, so bin
    // 10 alone.
    const auto from = std::max<std::size_t>(std::min(static_cast<std::size_t>(std::ceil(centre / halfSemitone)), nearest), 1);
    const auto to = std::min(std::max(static_cast<std::size_t>(std::floor(centre * halfSemitone)), nearest), bins - 1);
    return {from, to};
}

double OnsetStrength::BandLevel(std::int64_t frame, double lowHz, double highHz) const
{
    const std::size_t bins = block_ / 2 + 1;
    if (levels_.empty()) return 0.0;
    const float* magnitude = levels_.data() + LevelBlock(frame) * bins;
    const auto from = static_cast<std::size_t>(std::clamp(std::ceil(lowHz / binHz_), 1.0, double(bins - 1)));
    const auto to = static_cast<std::size_t>(std::clamp(std::floor(highHz / binHz_), 1.0, double(bins - 1)));
    double power = 0.0;
    for (std::size_t k = from; k <= to; ++k) power += double(magnitude[k]) * double(magnitude[k]);
    return power;
}

double OnsetStrength::NoteNovelty(std::int64_t frame, double f0Hz) const
{
    const std::size_t bins = block_ / 2 + 1;
    if (levels_.size() < 3 * bins || !(f0Hz > 0.0)) return 0.0;
    // Two earlier blocks are needed for the phase prediction.
    const std::size_t block = std::max<std::size_t>(LevelBlock(frame), 2);
    const std::complex<float>* now = spectra_.data() + block * bins;
    const std::complex<float>* then = now - bins;
    const std::complex<float>* before = then - bins;
    const float* magnitude = levels_.data() + block * bins;
    const float* thenMagnitude = magnitude - bins;
    double strayed = 0.0, heard = 0.0;
    for (int m = 1; m <= kLevelPartials && m * f0Hz < kHighestLevelHz; ++m) {
        const auto [from, to] = PartialBins(m * f0Hz);
        std::size_t k = from;
        for (std::size_t j = from; j <= to; ++j)
            if (magnitude[j] > magnitude[k]) k = j;
        // The strongest bin is predicted from the two blocks before: the last magnitude, with the
        // phase turning by the same step again. A steady partial lands near its prediction and a
        // new one strays. Each stray is at most the two magnitudes added to heard, so the result
        // lies in 0..1.
        const double turn = 2.0 * std::arg(then[k]) - std::arg(before[k]);
        const std::complex<double> foretold = std::polar(double(thenMagnitude[k]), turn);
        strayed += std::sqrt(std::norm(std::complex<double>(now[k]) - foretold));
        heard += double(magnitude[k]) + double(thenMagnitude[k]);
    }
    return heard > 0.0 ? strayed / heard : 0.0;
}

double OnsetStrength::NoteLevel(std::int64_t frame, double f0Hz, std::span<const double> otherF0sHz) const
{
    const std::size_t bins = block_ / 2 + 1;
    const std::size_t blocks = levels_.size() / bins;
    if (blocks == 0 || !(f0Hz > 0.0)) return 0.0;
    const float* magnitude = levels_.data() + LevelBlock(frame) * bins;
    double level = 0.0;
    const double semitone = std::exp2(1.0 / 12.0);
    const auto shared = [&](double hz) {
        // A partial counts as shared within a semitone's width, never narrower than two bins. At
        // 43.07 Hz bins, f0 220 beside 440 skips partials 2, 4 and 6, but keeps 660, which is 220
        // Hz from 440 and 880. An f0 listed among the others skips every partial.
        const double near = std::max(hz * (semitone - 1.0), 2.0 * binHz_);
        return std::any_of(otherF0sHz.begin(), otherF0sHz.end(), [&](double other) {
            for (int n = 1; n <= kLevelPartials + 2 && n * other < kHighestLevelHz * semitone; ++n)
                if (std::abs(n * other - hz) < near) return true;
            return false;
        });
    };
    for (int m = 1; m <= kLevelPartials && m * f0Hz < kHighestLevelHz; ++m) {
        if (shared(m * f0Hz)) continue;
        const auto [from, to] = PartialBins(m * f0Hz);
        float strongest = 0.0f;
        for (std::size_t k = from; k <= to; ++k) strongest = std::max(strongest, magnitude[k]);
        level += double(strongest) * double(strongest);
    }
    return level;
}

double OnsetStrength::Typical() const
{
    if (flux_.size() < 2) return 0.0;
    std::vector<double> sorted(flux_.begin() + 1, flux_.end());
    const auto middle = sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2);
    std::nth_element(sorted.begin(), middle, sorted.end());
    // This is the median of flux_[1..], the upper middle for an even count, but at least a
    // fortieth of the largest. {1, 1, 1, 200} gives 5, and {1, 2, 3, 100} gives 3.
    return std::max(*middle, *std::max_element(sorted.begin(), sorted.end()) / kLargestProminence);
}

}  // namespace harkwell
