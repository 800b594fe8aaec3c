#include "analysis/HarmonicSalience.h"

#include "common/Music.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <memory>

namespace harkwell {

namespace {

// One tried pitch of a note: the bins nearest to its partials, each with the
// partial's weight. The bins do not change while the notes are taken away,
// so they are worked out once.
struct Pitch {
    int note = 0;
    std::vector<std::uint32_t> bins;
    std::vector<float> weights;
};

double HalfStepOf(const SalienceSettings& settings)
{
    // A partial's peak is sought within half a try's step of its pitch.
    const int steps = std::max(settings.detuneSteps, 0);
    const double step = steps > 0 ? 2.0 * settings.detune / steps : 1.0;
    return std::exp2(0.5 * step / 12.0);
}

// The highest bin a partial is sought in.
std::size_t SearchedBins(std::size_t bins, double binHz, const SalienceSettings& settings)
{
    const double top = std::min(settings.highestPartialHz * HalfStepOf(settings) / binHz + 1.0, double(bins) - 1.0);
    return static_cast<std::size_t>(std::max(top, 0.0));
}

double Weight(const SalienceSettings& settings, double f0, int m) { return (f0 + settings.alpha) / (m * f0 + settings.beta); }

}  // namespace

// Every tried pitch of every note: `detuneSteps` + 1 detunings times each stiffness.
struct SalienceEstimator::Pitches {
    std::vector<Pitch> all;
};

namespace {

std::vector<Pitch> BuildPitches(double binHz, std::size_t searched, const SalienceSettings& settings)
{
    std::vector<Pitch> pitches;
    const int steps = std::max(settings.detuneSteps, 0);
    const int lowest = std::max(settings.lowestNote, 0);
    const int highest = std::min(settings.highestNote, 127);
    for (int note = lowest; note <= highest; ++note) {
        for (int i = 0; i <= steps; ++i) {
            const double offset = steps == 0 ? 0.0 : -settings.detune + 2.0 * settings.detune * i / steps;
            const double f0 = NoteHz(note + offset, ConcertPitchOrStandard(settings.a4Hz));
            for (double stiffness : settings.inharmonicity) {
                Pitch pitch;
                pitch.note = note;
                for (int m = 1; m <= settings.partials; ++m) {
                    const double hz = m * f0 * std::sqrt(1.0 + stiffness * m * m);
                    if (hz > settings.highestPartialHz) break;
                    const double bin = std::round(hz / binHz);
                    if (bin < 1.0 || bin > double(searched)) break;
                    pitch.bins.push_back(static_cast<std::uint32_t>(bin));
                    pitch.weights.push_back(static_cast<float>(Weight(settings, f0, m)));
                }
                if (!pitch.bins.empty()) pitches.push_back(std::move(pitch));
            }
        }
    }
    return pitches;
}

class Estimator {
public:
    Estimator(const SpectrumView& spectrum, const SalienceSettings& settings, const std::vector<Pitch>& pitches)
        : residual_(spectrum.magnitude.begin(), spectrum.magnitude.end()),
          lobe_(static_cast<std::size_t>(std::max(spectrum.lobeBins, 0))), settings_(settings),
          halfStep_(HalfStepOf(settings)), searched_(SearchedBins(residual_.size(), spectrum.binHz, settings)),
          pitches_(pitches)
    {
        peak_.resize(searched_ + 1);
        FindPeaks();
    }

    std::vector<NoteSalience> Run()
    {
        std::vector<NoteSalience> found;
        std::vector<bool> taken(128, false);
        while (found.size() < settings_.mostNotes) {
            const Pitch* bestPitch = nullptr;
            double best = 0.0;
            for (const Pitch& pitch : pitches_) {
                if (taken[static_cast<std::size_t>(pitch.note)]) continue;
                const double s = SalienceOf(pitch);
                if (s > best) {
                    best = s;
                    bestPitch = &pitch;
                }
            }
            if (bestPitch == nullptr || !(best > 0.0)) break;
            if (!found.empty() && best < settings_.keepRatio * found.front().salience) break;
            found.push_back({bestPitch->note, best});
            taken[static_cast<std::size_t>(bestPitch->note)] = true;
            Cancel(*bestPitch);
            FindPeaks();
        }
        return found;
    }

private:
    // For each bin, the highest bin of the residual within half a step of it
    // (and at least the bins either side).
    void FindPeaks()
    {
        // Both ends of the window only move up with k: a queue of the bins
        // that may still be a window's peak, highest first (the earliest of
        // equals), finds every peak in one pass.
        window_.clear();
        std::size_t next = 1;  // the next bin to join the queue
        for (std::size_t k = 1; k <= searched_; ++k) {
            const double centre = double(k);
            const auto from = std::max<std::size_t>(
                static_cast<std::size_t>(std::ceil(std::min(centre / halfStep_, centre - 1.0))), 1);
            const auto to = std::min(static_cast<std::size_t>(std::floor(std::max(centre * halfStep_, centre + 1.0))),
                                     residual_.size() - 1);
            for (; next <= to; ++next) {
                while (!window_.empty() && residual_[window_.back()] < residual_[next]) window_.pop_back();
                window_.push_back(next);
            }
            while (window_.front() < from) window_.pop_front();
            peak_[k] = static_cast<std::uint32_t>(window_.front());
        }
    }

    double SalienceOf(const Pitch& pitch) const
    {
        double sum = 0.0;
        for (std::size_t i = 0; i < pitch.bins.size(); ++i) sum += pitch.weights[i] * residual_[peak_[pitch.bins[i]]];
        return sum;
    }

    // Takes the note's partials away. Partial m goes no higher than the mean
    // of its neighbours' peaks: what stands above that belongs to some other
    // note sharing the partial.
    void Cancel(const Pitch& pitch)
    {
        std::vector<std::size_t> peaks;
        std::vector<double> heights;
        for (std::uint32_t bin : pitch.bins) {
            peaks.push_back(peak_[bin]);
            heights.push_back(residual_[peak_[bin]]);
        }
        for (std::size_t i = 0; i < peaks.size(); ++i) {
            double height = heights[i];
            if (i > 0) {
                const double next = i + 1 < heights.size() ? heights[i + 1] : heights[i - 1];
                height = std::min(height, 0.5 * (heights[i - 1] + next));
            }
            const double keep = heights[i] > 0.0 ? 1.0 - height / heights[i] : 0.0;
            // The peak's main lobe goes with it.
            const std::size_t from = peaks[i] >= lobe_ ? peaks[i] - lobe_ : 0;
            const std::size_t to = std::min(peaks[i] + lobe_, residual_.size() - 1);
            for (std::size_t k = from; k <= to; ++k) residual_[k] *= keep;
        }
    }

    std::vector<double> residual_;
    std::size_t lobe_;
    const SalienceSettings& settings_;
    double halfStep_ = 1.0;
    std::size_t searched_ = 0;          // the highest bin a partial is sought in
    std::vector<std::uint32_t> peak_;   // bin k: where the peak near k lies
    std::deque<std::size_t> window_;
    const std::vector<Pitch>& pitches_;
};

}  // namespace

std::vector<NoteSalience> EstimateNotes(const SpectrumView& spectrum, const SalienceSettings& settings)
{
    if (spectrum.magnitude.size() < 4 || !(spectrum.binHz > 0.0)) return {};
    return SalienceEstimator(spectrum.magnitude.size(), spectrum.binHz, settings).Estimate(spectrum);
}

SalienceEstimator::SalienceEstimator(std::size_t bins, double binHz, SalienceSettings settings)
    : bins_(bins), binHz_(binHz), settings_(std::move(settings)), pitches_(std::make_unique<Pitches>())
{
    if (bins_ >= 4 && binHz_ > 0.0) pitches_->all = BuildPitches(binHz_, SearchedBins(bins_, binHz_, settings_), settings_);
}

SalienceEstimator::~SalienceEstimator() = default;

std::vector<NoteSalience> SalienceEstimator::Estimate(const SpectrumView& spectrum) const
{
    if (spectrum.magnitude.size() != bins_ || spectrum.binHz != binHz_ || bins_ < 4 || !(binHz_ > 0.0)) return {};
    return Estimator(spectrum, settings_, pitches_->all).Run();
}

}  // namespace harkwell
