#pragma once

#include "audio/FrameStream.h"
#include "audio/LiveListening.h"
#include "audio/StretchCopy.h"
#include "audio/TimeStretcher.h"

#include <memory>
#include <vector>

namespace harkwell {

// A stretch as it is heard: its frames exactly as they are while the speed is
// 1 and the pitch unmoved, and through the fine stretcher as soon as either
// is not; a change takes effect at the next read. The stretcher starts with
// its latency made good (the frames before, or silence, fed first, and its
// first output dropped), so the frame where it starts is heard at its place.
class StretchedStream final : public RepeatableStream {
public:
    // Frame k of the source is tune frame `tuneStart + k × tunePerFrame`.
    struct Mapping {
        double tuneStart = 0;
        double tunePerFrame = 1;
    };

    // `followsSpeed`: the live speed applies; otherwise the source plays at
    // speed 1 (it has been made at its speed already) and only the pitch moves.
    // Without a factory the source plays exactly as it is.
    StretchedStream(std::shared_ptr<StretchCopy> source, const WaveFormat& format, Mapping mapping,
                    std::shared_ptr<const LiveListening> live, bool followsSpeed, TimeStretcherFactory factory);

    const WaveFormat& Format() const override { return format_; }
    std::uint32_t Read(std::uint8_t* out, std::uint32_t frames, std::vector<HeardSpan>& spans) override;
    std::uint64_t ExpectedFrames() const override;
    void Rewind() override;

    // Whether the frames now come out of the stretcher.
    bool Stretching() const { return !bypass_; }

private:
    double Speed() const;
    // The stretcher takes over at the next source frame.
    void Engage(double speed, double pitch);
    std::uint32_t ReadExact(std::uint8_t* out, std::uint32_t frames, std::vector<HeardSpan>& spans);
    std::uint32_t ReadStretched(std::uint8_t* out, std::uint32_t frames, std::vector<HeardSpan>& spans, double speed);
    // Notes `frames` frames given at `speed` as heard.
    void NoteHeard(std::uint32_t frames, double speed, std::vector<HeardSpan>& spans);
    // Frames still to give, to where the speeds put the source's last frame.
    double FramesLeft() const;
    // Feeds `count` frames from source frame `first` (before 0: silence).
    void FeedFrames(std::int64_t first, std::size_t count, bool last);

    std::shared_ptr<StretchCopy> source_;
    WaveFormat format_;
    Mapping mapping_;
    std::shared_ptr<const LiveListening> live_;
    bool followsSpeed_;
    TimeStretcherFactory factory_;
    std::unique_ptr<TimeStretcher> stretcher_;
    bool noStretcher_ = false;  // the factory gave none: exact frames only

    bool bypass_ = true;
    std::uint32_t sourcePos_ = 0;  // next source frame to read or feed
    double heardPos_ = 0;          // source frame of the next frame given
    bool lastFed_ = false;
    std::size_t dropLeft_ = 0;     // stretcher output still to drop
    double speedSet_ = 1.0;
    // After a change of speed, the frames still to come at the speed before.
    std::size_t priorLeft_ = 0;
    double priorSpeed_ = 1.0;
    double pitchSet_ = 1.0;
    std::uint64_t given_ = 0;      // frames given since the (re)start
    std::vector<float> in_, out_;  // planar scratch
    std::vector<float*> inPtrs_, outPtrs_;
};

}  // namespace harkwell
