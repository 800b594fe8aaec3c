#pragma once

#include "audio/FrameStream.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>

namespace harkwell {

// Which tune frame each played frame sounds, for the last few hundred runs
// written: the player's worker notes each run as it writes it, and any
// thread asks which tune frame a played frame was, without a lock and
// without waiting. A run the writer is rewriting is read again.
class HeardTimeline {
public:
    static constexpr std::size_t kRuns = 512;

    // Writer: the `span.frames` frames from played frame `first` on.
    void Note(std::uint64_t first, const HeardSpan& span);
    // Any thread: the tune frame sounding at played frame `frame`; none in
    // silence, or when the frame has not been written or is long past.
    std::optional<std::uint32_t> TuneFrameAt(std::uint64_t frame) const;

private:
    struct Run {
        std::atomic<std::uint64_t> version{0};  // odd while written
        std::atomic<std::uint64_t> first{0};
        std::atomic<std::uint32_t> frames{0};
        std::atomic<double> tuneFrame{0};
        std::atomic<double> tuneStep{0};
    };

    std::array<Run, kRuns> runs_;
    std::atomic<std::uint64_t> count_{0};  // runs noted
};

}  // namespace harkwell
