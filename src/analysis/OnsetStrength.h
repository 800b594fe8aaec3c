#pragma once

#include "analysis/RealFourierTransform.h"
#include "analysis/TuneSamples.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace harkwell {

// How strongly new sound starts along a stretch of a tune: the spectral flux
// of short Hann-windowed blocks (about 23 ms, a quarter of that apart), each
// magnitude compressed as log(1 + 1000 m / peak) so that a quiet treble's
// start counts beside a loud bass, and only rising bins summed.
class OnsetStrength {
public:
    explicit OnsetStrength(std::int32_t sampleRate);

    // Measures frames first .. first + frames - 1; what lies outside the tune
    // counts as silence. False for a format the analysis cannot read.
    [[nodiscard]] bool Measure(const TuneSamples& tune, std::int64_t first, std::int64_t frames);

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

private:
    std::size_t block_;
    std::size_t hop_;
    RealFourierTransform transform_;
    std::vector<double> window_;
    std::int64_t first_ = 0;
    std::vector<double> flux_;  // step i: from the block at first_ + (i - 1) hop to the one at first_ + i hop
};

}  // namespace harkwell
