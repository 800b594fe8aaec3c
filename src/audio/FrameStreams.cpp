/*
 * Two frame streams: BlockStream copies frames straight out of a block the caller keeps, and
 * LeadInStream writes silence for its lead before passing the rest of each read to the stream it
 * wraps.
 */
#include "audio/FrameStreams.h"

#include "audio/SampleFormat.h"

#include <algorithm>
#include <cstring>

namespace harkwell {

std::uint32_t BlockStream::Read(std::uint8_t* out, std::uint32_t frames, std::vector<HeardSpan>& spans)
{
    // Once the block is used up n is 0, the short read that marks the stream's end.
    const std::uint32_t n = std::min(frames, total_ - position_);
    std::memcpy(out, frames_ + std::size_t{position_} * format_.blockAlign, std::size_t{n} * format_.blockAlign);
    AppendSpan(spans, {n, 0, 0});
    position_ += n;
    return n;
}

std::uint32_t LeadInStream::Read(std::uint8_t* out, std::uint32_t frames, std::vector<HeardSpan>& spans)
{
    const WaveFormat& format = Format();
    std::uint32_t silent = 0;
    if (position_ < lead_) {
        silent = std::min(frames, lead_ - position_);
        std::memset(out, SilenceByte(format.bitsPerSample), std::size_t{silent} * format.blockAlign);
        AppendSpan(spans, {silent, 0, 0});
        position_ += silent;
    }
    // A read that the lead-in fills completely never reaches the wrapped stream.
    if (silent == frames) return silent;
    return silent + stream_->Read(out + std::size_t{silent} * format.blockAlign, frames - silent, spans);
}

}  // namespace harkwell
