/*
 * A sound output for tests, driven by a clock the test controls. Open clears the queue and the
 * played position. Write queues prepared buffers, and Advance consumes frames from the front
 * buffer. Frames up to the MarkWritten end are copied into `played`, and frames past it are filled
 * with silence. Buffers that are used up are marked done and handed to the callback. The public
 * switches set what Supports, Open and Prepare answer, and the counters record calls.
 */
#pragma once

#include "audio/WaveOutPort.h"

#include <atomic>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace harkwell::testing {

// A sound output whose clock the test drives: Advance plays frames from the
// queued buffers into `played` and hands back every buffer it finishes.
class FakeWaveOutPort final : public WaveOutPort {
public:
    bool Supports(int, const WaveFormat& format) override
    {
        std::lock_guard lock(mutex_);
        // The format is kept even when the port refuses, so a later RefusalCause or Silence sees
        // the last format asked about.
        format_ = format;
        return supports;
    }
    std::string RefusalCause(int, const WaveFormat&) override { return supports ? std::string() : refusal; }
    bool Open(int, const WaveFormat& format, BufferDone onDone) override
    {
        std::lock_guard lock(mutex_);
        if (!opens) return false;
        format_ = format;
        onDone_ = std::move(onDone);
        open_ = true;
        paused_ = false;
        failed = false;
        // The played position counts from the opening, as a real output's does.
        queue_.clear();
        offset_ = 0;
        playedFrames_ = 0;
        writtenEnd_ = 0;
        return true;
    }
    void Pause() override
    {
        std::lock_guard lock(mutex_);
        paused_ = true;
    }
    void Restart() override
    {
        std::lock_guard lock(mutex_);
        paused_ = false;
    }
    bool Prepare(WaveBufferHeader& header) override
    {
        // The prepared flag is set even when `prepares` is false; refusal shows only in the return
        // value.
        if (header.data == nullptr || header.length == 0) return false;
        header.flags |= kBufferPrepared;
        return prepares;
    }
    bool Unprepare(WaveBufferHeader& header) override
    {
        // A buffer still queued cannot be unprepared.
        if (header.flags & kBufferQueued) return false;
        header.flags &= ~kBufferPrepared;
        return true;
    }
    bool Write(WaveBufferHeader& header) override
    {
        std::lock_guard lock(mutex_);
        if (!open_ || !(header.flags & kBufferPrepared)) return false;
        // Clearing done and setting queued marks the buffer as owned by the port until Advance or
        // Reset marks it done again.
        header.flags = (header.flags & ~kBufferDone) | kBufferQueued;
        queue_.push_back(&header);
        ++writes;
        return true;
    }
    void Reset() override
    {
        std::lock_guard lock(mutex_);
        // Reset marks queued buffers done without calling onDone_, and it leaves playedFrames_ as
        // it is.
        for (WaveBufferHeader* header : queue_) header->flags = (header->flags & ~kBufferQueued) | kBufferDone;
        queue_.clear();
        offset_ = 0;
        ++resets;
        writesAtReset = writes;
    }
    bool Close() override
    {
        std::lock_guard lock(mutex_);
        open_ = false;
        ++closes;
        return true;
    }
    void MarkWritten(std::uint32_t endFrame) override
    {
        std::lock_guard lock(mutex_);
        writtenEnd_ = endFrame;
        ++marks;
    }
    std::uint32_t PlayedFrames() const override
    {
        std::lock_guard lock(mutex_);
        return playedFrames_;
    }

    bool Failed() const override { return failed; }

    // The count of closes, safe to read while a player's worker may close.
    int Closes() const
    {
        std::lock_guard lock(mutex_);
        return closes;
    }

    // Plays up to `frames` frames; a starved or paused port plays nothing.
    // Frames past the writer's mark play as silence, unread, as on a real output.
    void Advance(std::uint32_t frames)
    {
        std::vector<WaveBufferHeader*> finished;
        {
            std::lock_guard lock(mutex_);
            const std::uint32_t frameBytes = format_.blockAlign;
            // The frameBytes check keeps a zero blockAlign from dividing by zero.
            while (frames > 0 && open_ && !paused_ && !queue_.empty() && frameBytes > 0) {
                WaveBufferHeader* header = queue_.front();
                const std::uint32_t left = (header->length - offset_) / frameBytes;
                const std::uint32_t take = std::min(left, frames);
                const std::uint8_t* from = header->data + offset_;
                // Only frames below the writer's mark are real. For example, with writtenEnd_ 100,
                // playedFrames_ 90 and take 25, ready is 10, so 10 frames are copied and 15 are
                // silence.
                const std::uint32_t ready =
                    writtenEnd_ > playedFrames_ ? std::min(take, writtenEnd_ - playedFrames_) : 0;
                played.insert(played.end(), from, from + std::size_t{ready} * frameBytes);
                played.insert(played.end(), std::size_t{take - ready} * frameBytes, Silence());
                offset_ += take * frameBytes;
                playedFrames_ += take;
                frames -= take;
                if (offset_ >= header->length) {
                    queue_.pop_front();
                    offset_ = 0;
                    header->flags = (header->flags & ~kBufferQueued) | kBufferDone;
                    finished.push_back(header);
                }
            }
        }
        // The callbacks run after the lock is released, because std::mutex is not recursive and a
        // callback that calls Write would otherwise deadlock.
        for (WaveBufferHeader* header : finished)
            if (onDone_) onDone_(header);
    }

    bool supports = true;
    std::string refusal = "no output device";  // what a refusing port says
    bool opens = true;
    bool prepares = true;
    std::atomic<bool> failed{false};  // the output stopped on its own: set while it plays
    std::vector<std::uint8_t> played;
    int writes = 0;
    int writesAtReset = 0;
    int resets = 0;
    int closes = 0;
    int marks = 0;

private:
    // 8-bit PCM is unsigned, so its midpoint 0x80 is silence; wider samples are signed, so silence
    // is 0.
    std::uint8_t Silence() const { return format_.bitsPerSample == 8 ? 0x80 : 0; }

    mutable std::mutex mutex_;
    WaveFormat format_;
    BufferDone onDone_;
    std::deque<WaveBufferHeader*> queue_;
    std::uint32_t offset_ = 0;
    std::uint32_t playedFrames_ = 0;
    std::uint32_t writtenEnd_ = 0;
    bool open_ = false;
    bool paused_ = false;
};

}  // namespace harkwell::testing
