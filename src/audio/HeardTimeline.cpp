#include "audio/HeardTimeline.h"

#include <algorithm>
#include <cmath>

namespace harkwell {

void HeardTimeline::Note(std::uint64_t first, const HeardSpan& span)
{
    if (span.frames == 0) return;
    const std::uint64_t n = count_.load(std::memory_order_relaxed);
    Run& run = runs_[n % kRuns];
    const std::uint64_t version = run.version.load(std::memory_order_relaxed);
    run.version.store(version + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    run.first.store(first, std::memory_order_relaxed);
    run.frames.store(span.frames, std::memory_order_relaxed);
    run.tuneFrame.store(span.tuneFrame, std::memory_order_relaxed);
    run.tuneStep.store(span.tuneStep, std::memory_order_relaxed);
    run.version.store(version + 2, std::memory_order_release);
    count_.store(n + 1, std::memory_order_release);
}

std::optional<std::uint32_t> HeardTimeline::TuneFrameAt(std::uint64_t frame) const
{
    const std::uint64_t count = count_.load(std::memory_order_acquire);
    // The newest runs first: the played frame lies close behind the written
    // ones, and the first run that begins at or before it is the only one
    // that may hold it.
    for (std::uint64_t k = 0; k < count && k < kRuns; ++k) {
        const Run& run = runs_[(count - 1 - k) % kRuns];
        for (int attempt = 0; attempt < 8; ++attempt) {
            const std::uint64_t before = run.version.load(std::memory_order_acquire);
            const std::uint64_t first = run.first.load(std::memory_order_relaxed);
            const std::uint32_t frames = run.frames.load(std::memory_order_relaxed);
            const double tuneFrame = run.tuneFrame.load(std::memory_order_relaxed);
            const double tuneStep = run.tuneStep.load(std::memory_order_relaxed);
            std::atomic_thread_fence(std::memory_order_acquire);
            if ((before & 1) != 0 || run.version.load(std::memory_order_relaxed) != before) continue;
            if (frame < first) break;  // an older run may hold it
            if (frame - first >= frames || tuneStep == 0) return std::nullopt;
            const double tune = tuneFrame + static_cast<double>(frame - first) * tuneStep;
            return static_cast<std::uint32_t>(std::max(0.0, std::floor(tune)));
        }
    }
    return std::nullopt;
}

}  // namespace harkwell
