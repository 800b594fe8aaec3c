#include "audio/WavePlayer.h"

#include "audio/FrameStreams.h"
#include "audio/SampleFormat.h"

#include <cstring>

#include <algorithm>
#include <pthread.h>
#include <sched.h>

namespace harkwell {

void RingCursor::Set(std::uint32_t position)
{
    absolute_ = position;
    if (framesPerBuffer_ == 0 || bufferCount_ == 0) return;
    index_ = (position / framesPerBuffer_) % bufferCount_;
    offset_ = position % framesPerBuffer_;
}

void RingCursor::CopyFrom(const RingCursor& other)
{
    if (&other == this) return;
    index_ = other.index_;
    offset_ = other.offset_;
    absolute_ = other.absolute_;
}

std::int32_t RingCursor::DistanceTo(const RingCursor& other) const
{
    const auto offsets = static_cast<std::int64_t>(other.offset_) - static_cast<std::int64_t>(offset_);
    if (other.index_ == index_) return static_cast<std::int32_t>(offsets);
    for (std::uint32_t k = 1; k < bufferCount_; ++k)
        if ((index_ + k) % bufferCount_ == other.index_)
            return static_cast<std::int32_t>(std::int64_t{k} * framesPerBuffer_ + offsets);
    return 0;
}

namespace {

std::uint32_t FramesPerBuffer(const WavePlayerSettings& settings, const WaveFormat& format)
{
    return format.blockAlign == 0 ? 0 : settings.bufferSize / format.blockAlign;
}

// A step above normal: the lead is all that covers a late worker. Without
// the right to raise it, the worker runs at normal priority.
void RaiseThreadPriority()
{
    sched_param parameters{};
    parameters.sched_priority = sched_get_priority_min(SCHED_RR);
    pthread_setschedparam(pthread_self(), SCHED_RR, &parameters);
}

}  // namespace

WavePlayer::WavePlayer(WaveOutPort& port, MessageSink& messages, std::unique_ptr<FrameStream> stream,
                       const WavePlayerSettings& settings, DoneRoute doneRoute, Progress progress, Sleep sleep)
    : device_(port, messages, settings.deviceId, stream->Format(), settings.bufferSize, settings.bufferCount),
      format_(stream->Format()), stream_(std::move(stream)), settings_(settings),
      lead_(static_cast<std::uint32_t>((settings.leadMs > 0 ? settings.leadMs : settings.tailWaitMs + settings.stepIntervalMs) *
                                       0.001 * format_.samplesPerSec)),
      writeCursor_(FramesPerBuffer(settings, format_), settings.bufferCount),
      targetCursor_(FramesPerBuffer(settings, format_), settings.bufferCount),
      stepFrames_(std::max<std::uint32_t>(1, static_cast<std::uint32_t>(settings.stepIntervalMs * 0.001 * format_.samplesPerSec))),
      silenceFrames_(std::min<std::uint32_t>(lead_ + stepFrames_, FramesPerBuffer(settings, format_) * settings.bufferCount / 2)),
      silence_(std::size_t{silenceFrames_} * format_.blockAlign, format_.bitsPerSample == 8 ? std::uint8_t{0x80} : std::uint8_t{0}),
      doneRoute_(std::move(doneRoute)),
      progress_(std::move(progress)), sleep_(std::move(sleep))
{
    // A step writes at most the whole ring.
    pulled_.resize(std::size_t{FramesPerBuffer(settings_, format_)} * settings_.bufferCount * format_.blockAlign);
}

WavePlayer::WavePlayer(WaveOutPort& port, MessageSink& messages, const WaveFormat& format, const std::uint8_t* frames,
                       std::uint32_t totalFrames, const WavePlayerSettings& settings, DoneRoute doneRoute,
                       Progress progress, Sleep sleep)
    : WavePlayer(port, messages, std::make_unique<BlockStream>(format, frames, totalFrames), settings,
                 std::move(doneRoute), std::move(progress), std::move(sleep))
{
}

WavePlayer::~WavePlayer()
{
    HARKWELL_ASSERT_ON_OWNER(owner_);  // the worker cannot join itself
    if (playing_) Stop();
    if (worker_.joinable()) worker_.join();
}

void WavePlayer::SetOverlay(std::shared_ptr<PlayOverlay> overlay)
{
    HARKWELL_ASSERT_ON_OWNER(owner_);
    if (playing_) return;
    overlay_ = std::move(overlay);
}

void WavePlayer::SetTimeline(std::shared_ptr<HeardTimeline> timeline)
{
    HARKWELL_ASSERT_ON_OWNER(owner_);
    if (playing_) return;
    timeline_ = std::move(timeline);
}

void WavePlayer::SetMinimumFrames(std::uint32_t frames)
{
    HARKWELL_ASSERT_ON_OWNER(owner_);
    if (playing_) return;
    minimumFrames_ = frames;
}

void WavePlayer::SetLostNotice(Lost lost)
{
    HARKWELL_ASSERT_ON_OWNER(owner_);
    if (playing_) return;
    lostNotice_ = std::move(lost);
}

bool WavePlayer::Play()
{
    HARKWELL_ASSERT_ON_OWNER(owner_);
    if (playing_ || worker_.joinable()) return false;
    if (!device_.QueryFormat()) return false;
    if (!device_.Open([this](WaveBufferHeader* header) { doneRoute_(header); })) return false;
    if (!device_.QueueAll()) return false;  // the port waits, paused
    written_ = 0;
    ended_ = false;
    writeCursor_.Set(0);
    lastPlayed_ = 0;
    stalledMs_ = 0;
    // Two leads are written before the output starts, as far as half the ring
    // allows: its first request takes most of a lead at once, and a stream
    // slow to give its first frames (a stretcher under load), or a worker slow
    // to start, would find their place played as silence, and a stretch's
    // first attack lost.
    const std::uint32_t ring = FramesPerBuffer(settings_, format_) * settings_.bufferCount;
    WriteDue(std::max(lead_, std::min(2 * lead_, ring / 2)) - lead_);
    device_.Restart();
    playing_ = true;
    worker_ = std::thread([this] { Run(); });
    return true;
}

void WavePlayer::Run()
{
    RaiseThreadPriority();
    while (playing_) {
        Step();
        if (!playing_) break;  // stopped in the step, or meanwhile: nothing to wait for
        sleep_(settings_.stepIntervalMs);
        stalledMs_ += settings_.stepIntervalMs;
    }
}

bool WavePlayer::OutputLost(std::uint32_t played)
{
    if (device_.Failed()) return true;
    if (played != lastPlayed_ || !device_.HoldsQueuedBuffers()) {
        lastPlayed_ = played;
        stalledMs_ = 0;
        return false;
    }
    return stalledMs_ >= kStallLimitMs;
}

void WavePlayer::Step()
{
    const std::uint32_t played = device_.PlayedFrames();
    if (playing_ && OutputLost(played)) {
        lost_ = true;
        Stop();  // the worker ends after this step: the notice goes once
        if (lostNotice_) lostNotice_();
        return;
    }
    WriteDue(played);
    if (ended_) {
        sleep_(settings_.tailWaitMs);
        // The lead runs one step further than the tail wait: let the last
        // frames sound before stopping, for at most one lead more.
        const std::uint32_t end = endPosition_;
        for (std::uint32_t waited = 0; playing_ && device_.PlayedFrames() < end && waited < lead_;
             waited += stepFrames_)
            sleep_(settings_.stepIntervalMs);
        Stop();
    }
    if (progress_) {
        const std::uint32_t total =
            ended_ ? written_.load()
                   : static_cast<std::uint32_t>(std::clamp<std::uint64_t>(
                         std::max<std::uint64_t>(stream_->ExpectedFrames(), minimumFrames_), written_ + 1ull, UINT32_MAX));
        progress_(written_, total);
    }
}

void WavePlayer::WriteDue(std::uint32_t played)
{
    // Written further ahead by Play: nothing is due until the played position comes near.
    if (static_cast<std::int32_t>(played + lead_ - writeCursor_.Absolute()) <= 0) return;
    targetCursor_.Set(played + lead_);
    const std::int64_t n = writeCursor_.DistanceTo(targetCursor_);
    const std::uint32_t written = written_;
    if (n > 0 && !ended_) {
        const std::uint32_t got = Pull(static_cast<std::uint32_t>(n));
        if (got > 0) {
            if (overlay_) overlay_->MixInto(written, pulled_.data(), got, format_);
            device_.WriteFrames(writeCursor_.Index(), writeCursor_.Offset(), pulled_.data(), got);
        }
        if (timeline_) {
            std::uint64_t first = written;
            for (const HeardSpan& span : spans_) {
                timeline_->Note(first, span);
                first += span.frames;
            }
        }
        written_ = written + got;
        endPosition_ = writeCursor_.Absolute() + got;
        std::uint32_t markedEnd = endPosition_;
        if (ended_) {
            // Past the last frame the ring still holds what it played a turn
            // ago: silence it, so nothing old sounds before the stop.
            RingCursor after(writeCursor_);
            after.Set(endPosition_);
            device_.WriteFrames(after.Index(), after.Offset(), silence_.data(), silenceFrames_);
            markedEnd += silenceFrames_;
        }
        device_.MarkWritten(markedEnd);
    }
    writeCursor_.CopyFrom(targetCursor_);
}

std::uint32_t WavePlayer::Pull(std::uint32_t frames)
{
    spans_.clear();
    frames = std::min<std::uint32_t>(frames, static_cast<std::uint32_t>(pulled_.size() / std::max<std::uint16_t>(format_.blockAlign, 1)));
    std::uint32_t got = streamEnded_ ? 0 : stream_->Read(pulled_.data(), frames, spans_);
    if (got < frames) streamEnded_ = true;
    const std::uint32_t written = written_;
    if (streamEnded_ && written + got < minimumFrames_) {
        const std::uint32_t pad = std::min(frames - got, minimumFrames_ - written - got);
        std::memset(pulled_.data() + std::size_t{got} * format_.blockAlign, SilenceByte(format_.bitsPerSample),
                    std::size_t{pad} * format_.blockAlign);
        AppendSpan(spans_, {pad, 0, 0});
        got += pad;
    }
    if (streamEnded_ && written + got >= minimumFrames_ && got < frames) ended_ = true;
    return got;
}

void WavePlayer::Stop()
{
    if (stopping_.test_and_set()) return;
    playing_ = false;
    device_.Reset();
    device_.Close();
    stopping_.clear();
}

void WavePlayer::OnBufferDone(WaveBufferHeader* header)
{
    HARKWELL_ASSERT_ON_OWNER(noticeThread_);
    // A requeue that fails has shown why; the ring then runs one buffer short.
    if (playing_) (void)device_.Requeue(header);
}

}  // namespace harkwell
