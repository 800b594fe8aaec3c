#include "audio/HeardTimeline.h"

#include <algorithm>
#include <cmath>

namespace harkwell {

// Every access is sequentially consistent: a reader that sees any field of a
// run being rewritten sees its version changed too, and reads it again.
void HeardTimeline::Note(std::uint64_t first, const HeardSpan& span)
{
    if (span.frames == 0) return;
    const std::uint64_t n = count_.load(std::memory_order_relaxed);
    Run& run = runs_[n % kRuns];
    const std::uint64_t version = run.version.load(std::memory_order_relaxed);
    run.version.store(version + 1);
    run.first.store(first);
    run.frames.store(span.frames);
    run.tuneFrame.store(span.tuneFrame);
    run.tuneStep.store(span.tuneStep);
    run.version.store(version + 2);
    count_.store(n + 1);
}

std::optional<std::uint32_t> HeardTimeline::TuneFrameAt(std::uint64_t frame) const
{
    const std::uint64_t count = count_.load();
    // The newest runs first: the played frame lies close behind the written
    // ones, and the first run that begins at or before it is the only one
    // that may hold it.
    for (std::uint64_t k = 0; k < count && k < kRuns; ++k) {
        const Run& run = runs_[(count - 1 - k) % kRuns];
        for (int attempt = 0; attempt < 8; ++attempt) {
            const std::uint64_t before = run.version.load();
            const std::uint64_t first = run.first.load();
            const std::uint32_t frames = run.frames.load();
            const double tuneFrame = run.tuneFrame.load();
            const double tuneStep = run.tuneStep.load();
            if ((before & 1) != 0 || run.version.load() != before) continue;
            if (frame < first) break;  // an older run may hold it
            if (frame - first >= frames || tuneStep == 0) return std::nullopt;
            const double tune = tuneFrame + static_cast<double>(frame - first) * tuneStep;
            return static_cast<std::uint32_t>(std::max(0.0, std::floor(tune)));
        }
    }
    return std::nullopt;
}

}  // namespace harkwell
