#pragma once

#include "audio/FrameStream.h"
#include "audio/HeardTimeline.h"
#include "audio/PlayOverlay.h"
#include "audio/WaveOutDevice.h"
#include "common/ThreadChecker.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace harkwell {

// A place in a ring of N buffers of F frames: an absolute frame number and
// the buffer and frame it falls on.
class RingCursor {
public:
    RingCursor(std::uint32_t framesPerBuffer, std::uint32_t bufferCount)
        : framesPerBuffer_(framesPerBuffer), bufferCount_(bufferCount)
    {
    }

    void Set(std::uint32_t position);
    void CopyFrom(const RingCursor& other);
    // Frames from here forward to the other cursor within one turn of the
    // ring; negative when the other lies behind in the same buffer.
    std::int32_t DistanceTo(const RingCursor& other) const;

    std::uint32_t Index() const { return index_; }
    std::uint32_t Offset() const { return offset_; }
    std::uint32_t Absolute() const { return absolute_; }

private:
    std::uint32_t framesPerBuffer_;
    std::uint32_t bufferCount_;
    std::uint32_t index_ = 0;
    std::uint32_t offset_ = 0;
    std::uint32_t absolute_ = 0;
};

struct WavePlayerSettings {
    int deviceId = -1;
    std::uint32_t bufferSize = 4096;  // bytes
    std::uint32_t bufferCount = 8;
    int tailWaitMs = 100;
    int stepIntervalMs = 10;
    // How far ahead of the played position the ring is kept filled; 0 for
    // the tail wait and one step. A short lead lets a change of what the
    // stream makes be heard sooner.
    int leadMs = 0;
};

// Plays a stream of frames once through a wave output device: a worker pulls
// frames from the stream and keeps the ring filled a lead ahead of the
// played position, and the player stops itself after the stream's last frame
// has had time to sound. It stops as well when
// the output is lost: the port says it stopped playing, or its played
// position stands still for kStallLimitMs while it holds buffers to play
// (a ring that ran dry because nobody requeued it is not a lost output).
class WavePlayer {
public:
    // How long the played position may stand still, in the worker's waits.
    static constexpr int kStallLimitMs = 2000;

    // Told after every step, on the worker: frames written and frames in all
    // (as far as the stream can tell; once it has ended, what it gave).
    using Progress = std::function<void(std::uint32_t written, std::uint32_t total)>;
    // Carries a played buffer's notice to where OnBufferDone is to run.
    using DoneRoute = std::function<void(WaveBufferHeader* header)>;
    // Waits the given milliseconds; the worker's only way of passing time.
    using Sleep = std::function<void(int ms)>;
    // Told on the worker, once, when the player stopped because the output was lost.
    using Lost = std::function<void()>;

    WavePlayer(WaveOutPort& port, MessageSink& messages, std::unique_ptr<FrameStream> stream,
               const WavePlayerSettings& settings, DoneRoute doneRoute, Progress progress, Sleep sleep);
    // A block of frames played as it is; `frames` must stay alive until the player is gone.
    WavePlayer(WaveOutPort& port, MessageSink& messages, const WaveFormat& format, const std::uint8_t* frames,
               std::uint32_t totalFrames, const WavePlayerSettings& settings, DoneRoute doneRoute, Progress progress,
               Sleep sleep);
    // Stops a playing player and waits for its worker.
    ~WavePlayer();
    WavePlayer(const WavePlayer&) = delete;
    WavePlayer& operator=(const WavePlayer&) = delete;

    // A sound to add to the frames as they are written; set before Play.
    void SetOverlay(std::shared_ptr<PlayOverlay> overlay);
    // Where the worker notes which tune frames it writes; set before Play.
    void SetTimeline(std::shared_ptr<HeardTimeline> timeline);
    // The stream is followed by silence up to this many frames in all (a
    // sound laid over it rings out); set before Play.
    void SetMinimumFrames(std::uint32_t frames);
    // Who hears of a lost output; set before Play.
    void SetLostNotice(Lost lost);
    // Starts playing; false when the device refused (its message says why).
    [[nodiscard]] bool Play();
    // Stops and closes the device; a second Stop, from any thread, returns at once.
    void Stop();
    // Queues a played buffer again while playing.
    void OnBufferDone(WaveBufferHeader* header);

    bool IsPlaying() const { return playing_; }
    bool WasLost() const { return lost_; }
    std::uint32_t Lead() const { return lead_; }
    std::uint32_t Written() const { return written_; }

private:
    void Run();
    void Step();
    // Pulls and writes the frames due up to a lead ahead of the played
    // position `played`. The worker's, and Play's before the worker starts.
    void WriteDue(std::uint32_t played);
    // The output stopped playing by itself, judged from the played position
    // `played` of this step. The worker's.
    bool OutputLost(std::uint32_t played);
    // Up to `frames` frames from the stream into the scratch, then silence up
    // to the minimum; fewer only when all has been given.
    std::uint32_t Pull(std::uint32_t frames);

    WaveOutDevice device_;
    WaveFormat format_;
    std::unique_ptr<FrameStream> stream_;
    std::shared_ptr<HeardTimeline> timeline_;
    std::uint32_t minimumFrames_ = 0;
    // The writer's (Play's, then the worker's): frames pulled, what they
    // sound, whether the stream has ended.
    std::vector<std::uint8_t> pulled_;
    std::vector<HeardSpan> spans_;
    bool streamEnded_ = false;
    bool ended_ = false;
    WavePlayerSettings settings_;
    std::uint32_t lead_;
    RingCursor writeCursor_;
    RingCursor targetCursor_;
    std::uint32_t stepFrames_;        // frames that play in one step interval
    std::uint32_t endPosition_ = 0;   // played position at which the last frame has sounded
    std::uint32_t silenceFrames_;     // silence written after the last frame
    std::vector<std::uint8_t> silence_;
    std::shared_ptr<PlayOverlay> overlay_;
    std::atomic<std::uint32_t> written_ = 0;
    std::atomic<bool> playing_ = false;
    std::atomic<bool> lost_ = false;
    Lost lostNotice_;
    std::uint32_t lastPlayed_ = 0;  // the worker's: the position seen last, and
    int stalledMs_ = 0;             // how long it has stood still since
    std::atomic_flag stopping_ = ATOMIC_FLAG_INIT;
    DoneRoute doneRoute_;
    Progress progress_;
    Sleep sleep_;
    ThreadChecker owner_;                                  // builds, plays and destroys the player
    ThreadChecker noticeThread_{ThreadChecker::kUnbound};  // where the done route delivers
    std::thread worker_;
};

}  // namespace harkwell
