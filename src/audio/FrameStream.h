#pragma once

#include "audio/WaveFormat.h"

#include <cstdint>
#include <vector>

namespace harkwell {

// Which frames of the tune a run of played frames sounds: `frames` frames,
// the first of them tune frame `tuneFrame`, each next one `tuneStep` tune
// frames further (the speed). A step of 0 is silence: no tune frame sounds.
struct HeardSpan {
    std::uint32_t frames = 0;
    double tuneFrame = 0;
    double tuneStep = 0;

    bool Silent() const { return tuneStep == 0; }
};

// Appends a span, joining it to the last one when it continues it.
void AppendSpan(std::vector<HeardSpan>& spans, const HeardSpan& span);

// A source of frames for a player, made as they are asked for.
//
// Threads: made on one thread, then read by the player's worker only.
class FrameStream {
public:
    virtual ~FrameStream() = default;

    // The format of the frames it gives.
    virtual const WaveFormat& Format() const = 0;
    // Writes up to `frames` frames to `out` and appends to `spans` what they
    // sound; fewer than asked only at the stream's end.
    virtual std::uint32_t Read(std::uint8_t* out, std::uint32_t frames, std::vector<HeardSpan>& spans) = 0;
    // How many frames it will give in all, as far as it can tell now.
    virtual std::uint64_t ExpectedFrames() const = 0;
};

// A stream that can start again from its first frame (a loop repeats it).
class RepeatableStream : public FrameStream {
public:
    virtual void Rewind() = 0;
};

}  // namespace harkwell
