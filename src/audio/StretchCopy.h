#pragma once

#include "common/ByteBlock.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <thread>

namespace harkwell {

// A playback's own copy of its stretch, so that loading another tune does not
// disturb what plays. A long stretch is copied on a thread of its own, from
// its first frame on, much faster than it plays: the playback starts at once
// and reads frames as soon as they are copied.
//
// Threads: made, finished and destroyed on one thread; FramesAt on any
// other (the player's worker).
class StretchCopy {
public:
    // The stretch's bytes, whole frames of `blockAlign` bytes; null when
    // memory runs out. The bytes must stay until Finish returns or the copy
    // is gone.
    static std::shared_ptr<StretchCopy> Start(std::span<const std::uint8_t> bytes, std::uint16_t blockAlign);
    // Frames already made: the bytes of `block` from `offset` on.
    static std::shared_ptr<StretchCopy> Adopt(ByteBlock block, std::size_t offset, std::uint16_t blockAlign);

    StretchCopy(ByteBlock block, std::size_t offset, std::uint16_t blockAlign);
    // Stops copying and waits for the copy's thread.
    ~StretchCopy();
    StretchCopy(const StretchCopy&) = delete;
    StretchCopy& operator=(const StretchCopy&) = delete;

    std::uint32_t Frames() const { return frames_; }
    // The bytes of `count` frames from frame `first` on, waiting for the copy
    // to reach them; null past the copy's end or when the copy was stopped.
    const std::uint8_t* FramesAt(std::uint32_t first, std::uint32_t count) const;
    // Returns once the copy is complete: the tune may go.
    void Finish();

private:
    void CopyRest(std::span<const std::uint8_t> bytes);

    ByteBlock block_;
    std::size_t offset_;
    std::uint16_t blockAlign_;
    std::uint32_t frames_;
    std::atomic<std::size_t> copied_{0};  // bytes from offset_ on
    std::atomic<bool> stop_{false};
    std::thread copier_;
};

}  // namespace harkwell
