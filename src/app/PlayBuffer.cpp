#include "app/PlayBuffer.h"

#include "audio/SpeedChange.h"
#include "common/ErrorReport.h"

#include <algorithm>
#include <cstring>

namespace harkwell {

namespace {

// The spacing factor of the splice points a playback's speed change uses.
constexpr int kPlaySpacingFactor = 8;
// A stop is heard between pieces of the copy.
constexpr std::size_t kCopyPieceBytes = std::size_t{4} << 20;

struct ByteRange {
    std::size_t from = 0;
    std::size_t size = 0;
};

// Never past the tune: a mark of an earlier, longer tune is cut to this one.
ByteRange StretchBytes(const PlaySource& tune, std::uint32_t start, std::uint32_t end)
{
    const std::size_t b = tune.format.blockAlign;
    const std::size_t tuneBytes = tune.samples.size() / std::max<std::size_t>(b, 1) * b;
    const std::size_t from = std::min<std::size_t>(std::size_t{start} * b, tuneBytes);
    const std::size_t to = end == 0 ? tuneBytes : std::min<std::size_t>(std::size_t{end} * b, tuneBytes);
    return {from, to > from ? to - from : 0};
}

bool CopyUnlessStopped(std::uint8_t* to, const std::uint8_t* from, std::size_t size, const PlayBufferStop& stop)
{
    for (std::size_t done = 0; done < size; done += kCopyPieceBytes) {
        if (stop.Asked()) return false;
        std::memcpy(to + done, from + done, std::min(kCopyPieceBytes, size - done));
    }
    return !stop.Asked();
}

}  // namespace

std::span<const std::uint8_t> StretchSamples(const PlaySource& tune, std::uint32_t start, std::uint32_t end)
{
    if (tune.format.blockAlign == 0) return {};
    const ByteRange stretch = StretchBytes(tune, start, end);
    return tune.samples.subspan(stretch.from, stretch.size);
}

std::uint64_t StretchFrames(const PlaySource& tune, std::uint32_t start, std::uint32_t end)
{
    if (tune.format.blockAlign == 0) return 0;
    return StretchBytes(tune, start, end).size / tune.format.blockAlign;
}

std::optional<PlayBuffer> BuildPlayBuffer(const PlaySource& tune, std::uint32_t start, std::uint32_t end,
                                          double speed, MessageSink& messages, const PlayBufferStop& stop)
{
    const std::size_t b = tune.format.blockAlign;
    const ByteRange stretch = StretchBytes(tune, start, end);
    const bool changesSpeed = speed != 1.0 && stretch.size >= b;
    // At normal speed the stretch is copied once, behind the lead-in. A speed
    // change works on a copy of its own, and its result then moves up to make
    // room for the lead-in, in place.
    const std::size_t lead = PlayBuffer::kLeadInBytes;
    ByteBlock bytes = ByteBlock::Allocate(changesSpeed ? stretch.size : lead + stretch.size);
    const bool copied = bytes && CopyUnlessStopped(bytes.data() + (changesSpeed ? 0 : lead),
                                                   tune.samples.data() + stretch.from, stretch.size, stop);
    if (stop.tuneRead) stop.tuneRead();
    if (stop.Asked()) return std::nullopt;
    if (!copied) {
        ReportGeneralError(messages, GeneralError::NeedsMoreMemory);
        return std::nullopt;
    }
    if (changesSpeed) {
        // A refused change has said why and leaves the stretch as it was.
        const bool changed = ChangeBlockSpeed(tune.format, bytes, speed, kPlaySpacingFactor, messages, stop.asked);
        if (!changed && stop.Asked()) return std::nullopt;
        const std::size_t size = bytes.size();
        if (!bytes.Grow(size + lead)) {
            ReportGeneralError(messages, GeneralError::NeedsMoreMemory);
            return std::nullopt;
        }
        std::memmove(bytes.data() + lead, bytes.data(), size);
    }
    // Unsigned 8-bit samples rest at 0x80.
    std::memset(bytes.data(), tune.format.bitsPerSample == 8 ? 0x80 : 0, lead);
    PlayBuffer buffer;
    buffer.firstStretchFrame = static_cast<std::uint32_t>(lead / b);
    buffer.frames = static_cast<std::uint32_t>(bytes.size() / b);
    buffer.bytes = std::move(bytes);
    return buffer;
}

}  // namespace harkwell
