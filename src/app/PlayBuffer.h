#pragma once

#include "audio/WaveFormat.h"
#include "common/ByteBlock.h"
#include "common/MessageSink.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>

namespace harkwell {

// The tune a playback copies its stretch from; the samples stay the caller's.
struct PlaySource {
    WaveFormat format;
    std::span<const std::uint8_t> samples;
};

// What a playback plays: 4096 bytes of silence in the tune's own format, then
// the stretch at the chosen speed. The lead-in stays as long as it is, so the
// stretch begins on the same frame at every speed.
struct PlayBuffer {
    static constexpr std::size_t kLeadInBytes = 4096;

    ByteBlock bytes;
    std::uint32_t firstStretchFrame = 0;
    std::uint32_t frames = 0;
};

// How a build running on a thread of its own is told to stop, and tells when
// it has done reading the tune's samples (from then on the tune may go).
struct PlayBufferStop {
    const std::atomic<bool>* asked = nullptr;
    std::function<void()> tuneRead;

    bool Asked() const { return asked != nullptr && asked->load(std::memory_order_relaxed); }
};

// The play buffer of the frames start..end of the tune (an end of 0: to the
// tune's end), cut to the tune. A speed change the splicer refuses has said
// why, and the stretch then plays at normal speed. None when memory runs out
// (said through `messages`) or when a stop was asked (said nowhere). The tune
// must have a block alignment.
std::optional<PlayBuffer> BuildPlayBuffer(const PlaySource& tune, std::uint32_t start, std::uint32_t end,
                                          double speed, MessageSink& messages, const PlayBufferStop& stop = {});

// The bytes of the frames start..end of the tune (an end of 0: to the
// tune's end), cut to the tune; empty without a block alignment.
std::span<const std::uint8_t> StretchSamples(const PlaySource& tune, std::uint32_t start, std::uint32_t end);

// The frames of the tune that the play buffer of start..end copies.
std::uint64_t StretchFrames(const PlaySource& tune, std::uint32_t start, std::uint32_t end);

}  // namespace harkwell
