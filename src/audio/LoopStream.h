#pragma once

#include "audio/FrameStream.h"
#include "audio/LiveListening.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

namespace harkwell {

// A stretch played again and again while the loop is on, with the gap's
// silence between two repeats. Each repeat fades in over its first few
// milliseconds, and a repeat that another follows fades out over its last,
// so that no joint clicks. With the loop off the stream passes the stretch
// on untouched; switched off while it plays, the repeat under way is the last.
class LoopStream final : public FrameStream {
public:
    static constexpr double kFadeSeconds = 0.005;

    LoopStream(std::unique_ptr<RepeatableStream> stretch, std::shared_ptr<const LiveListening> live);

    const WaveFormat& Format() const override { return stretch_->Format(); }
    std::uint32_t Read(std::uint8_t* out, std::uint32_t frames, std::vector<HeardSpan>& spans) override;
    std::uint64_t ExpectedFrames() const override;

    std::uint32_t FadeFrames() const { return fade_; }

private:
    // Reads ahead of what is given, so that the last frames of a repeat are
    // known to be last before they are given.
    void ReadAhead(std::uint32_t wanted);
    // Gives `count` frames from ahead, faded where a repeat begins or ends.
    void Give(std::uint8_t* out, std::uint32_t count, std::vector<HeardSpan>& spans);
    void StartRepeat();

    std::unique_ptr<RepeatableStream> stretch_;
    std::shared_ptr<const LiveListening> live_;
    std::uint32_t fade_;
    std::vector<std::uint8_t> ahead_;  // frames read, not yet given
    std::uint32_t aheadFrames_ = 0;
    std::deque<HeardSpan> aheadSpans_;
    std::vector<HeardSpan> readSpans_;
    bool stretchEnded_ = false;  // the repeat under way has been read to its end
    bool repeats_ = false;       // and another repeat follows it
    bool fadesIn_ = false;       // the repeat under way is not the first
    bool ended_ = false;
    std::uint64_t repeatFrame_ = 0;  // frames given of the repeat under way
    std::uint64_t gapLeft_ = 0;
    std::uint64_t given_ = 0;
};

}  // namespace harkwell
