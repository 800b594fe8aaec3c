#pragma once

#include "analysis/RealFourierTransform.h"
#include "analysis/TuneSamples.h"

#include <complex>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace harkwell {

// How strongly new sound starts along a stretch of a tune: the spectral flux
// of short Hann-windowed blocks (about 23 ms, a quarter of that apart), each
// magnitude compressed as log(1 + 1000 m / peak) so that a quiet treble's
// start counts beside a loud bass, and only rising bins summed.
class OnsetStrength {
public:
    explicit OnsetStrength(std::int32_t sampleRate);

    // Measures frames first .. first + frames - 1, and the notes' levels
    // `margin` frames further either side; what lies outside the tune counts
    // as silence. False for a format the analysis cannot read.
    [[nodiscard]] bool Measure(const TuneSamples& tune, std::int64_t first, std::int64_t frames, std::int64_t margin = 0);

    // The frame within `tolerance` frames of `frame` where the strongest
    // start lies (the middle of the step that rose most, a peak of the
    // flux), and that strength; `frame` itself with strength 0 when no peak
    // lies there.
    struct Peak {
        std::int64_t frame = 0;
        double strength = 0.0;
    };
    Peak StrongestNear(std::int64_t frame, std::int64_t tolerance) const;

    // What a start stands out from: the median strength of the measured
    // steps, and no less than a fortieth of the strongest (a clean recording
    // rises hardly at all between its starts).
    double Typical() const;

    std::size_t Hop() const { return hop_; }

    // A note's own level in the block centred nearest `frame`: the power of
    // the strongest bin near each of its first partials, leaving out those
    // within a semitone (or two bins) of a partial of the other notes given.
    // A sustained note played again makes little flux, but its own level
    // dips and rises; partials shared with other notes beat.
    double NoteLevel(std::int64_t frame, double f0Hz, std::span<const double> otherF0sHz = {}) const;

    // How far a note's first partials stray from where their steady course
    // would have taken them in the block centred nearest `frame`: each
    // partial's spectrum foretold from the two blocks before (the same
    // magnitude, the phase turning on as it turned), and what was heard
    // differing from that, beside what was heard, summed over the partials.
    // About 0 for a note sounding on; larger where it is struck or bowed
    // anew, even at the same pitch and level, as its phase starts afresh.
    double NoteNovelty(std::int64_t frame, double f0Hz) const;

    // The power of the band from `lowHz` up to `highHz` in the block centred
    // nearest `frame`: a bowed or blown note's first noise shows there well
    // before its partials have swelled.
    double BandLevel(std::int64_t frame, double lowHz, double highHz) const;

private:
    // The block of `levels_` centred nearest a frame.
    std::size_t LevelBlock(std::int64_t frame) const;
    // The bins of a partial: within half a semitone of it, and at least the nearest.
    std::pair<std::size_t, std::size_t> PartialBins(double hz) const;

    std::size_t block_;
    std::size_t hop_;
    RealFourierTransform transform_;
    std::vector<double> window_;
    std::int64_t first_ = 0;
    double binHz_ = 0.0;
    std::int64_t levelsFirst_ = 0;  // the frame the first block of `levels_` is centred on
    std::vector<float> levels_;     // each block's magnitudes, block after block
    std::vector<std::complex<float>> spectra_;  // each block's spectrum, as `levels_`
    std::vector<double> flux_;  // step i: from the block at first_ + (i - 1) hop to the one at first_ + i hop
};

}  // namespace harkwell
