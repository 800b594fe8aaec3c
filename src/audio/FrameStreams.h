#pragma once

#include "audio/FrameStream.h"

#include <memory>

namespace harkwell {

// Frames of a block that stays the caller's, played as they are.
class BlockStream final : public FrameStream {
public:
    BlockStream(const WaveFormat& format, const std::uint8_t* frames, std::uint32_t totalFrames)
        : format_(format), frames_(frames), total_(totalFrames)
    {
    }
    const WaveFormat& Format() const override { return format_; }
    std::uint32_t Read(std::uint8_t* out, std::uint32_t frames, std::vector<HeardSpan>& spans) override;
    std::uint64_t ExpectedFrames() const override { return total_; }

private:
    WaveFormat format_;
    const std::uint8_t* frames_;
    std::uint32_t total_;
    std::uint32_t position_ = 0;
};

// Silence of the stream's own format first, then the stream: the lead-in
// before every stretch, whose end is where the stretch's first frame is heard.
class LeadInStream final : public FrameStream {
public:
    LeadInStream(std::uint32_t leadFrames, std::unique_ptr<FrameStream> stream)
        : lead_(leadFrames), stream_(std::move(stream))
    {
    }
    const WaveFormat& Format() const override { return stream_->Format(); }
    std::uint32_t Read(std::uint8_t* out, std::uint32_t frames, std::vector<HeardSpan>& spans) override;
    std::uint64_t ExpectedFrames() const override { return lead_ + stream_->ExpectedFrames(); }

private:
    std::uint32_t lead_;
    std::uint32_t position_ = 0;
    std::unique_ptr<FrameStream> stream_;
};

}  // namespace harkwell
