#include "audio/SpeedChange.h"

#include "common/ErrorReport.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>

namespace harkwell {

namespace {

// The largest sample block a tune can describe: its length is a 32-bit byte count.
constexpr double kMaxTuneBytes = 0xFFFFFFFFu;

// A shortening pass may write into the block it reads, never ahead of it.
void Copy(std::span<const std::int16_t> in, std::size_t from, std::size_t count, std::int16_t* out)
{
    if (count > 0) std::memmove(out, in.data() + from, count * sizeof(std::int16_t));
}

std::span<std::int16_t> Samples16(ByteBlock& block)
{
    return {reinterpret_cast<std::int16_t*>(block.data()), block.size() / sizeof(std::int16_t)};
}

std::span<std::uint32_t> Points(ByteBlock& block)
{
    return {reinterpret_cast<std::uint32_t*>(block.data()), block.size() / sizeof(std::uint32_t)};
}

// length / target; a target of 0 asks for everything to go.
double Ratio(std::size_t length, double target)
{
    return target > 0 ? static_cast<double>(length) / target : std::numeric_limits<double>::infinity();
}

// The working memory of one change: output, work and splice points, per
// channel or shared. Every block is taken before any sample is touched, so a
// shortage leaves the tune as it was.
struct Blocks {
    ByteBlock out[2];
    ByteBlock work;
    ByteBlock points;
};

bool Allocate(Blocks& blocks, int channels, std::size_t blockSamples, std::size_t pointCount, bool needWork)
{
    const std::size_t bytes = blockSamples * sizeof(std::int16_t);
    for (int c = 0; c < channels; ++c)
        if (!(blocks.out[c] = ByteBlock::Allocate(bytes))) return false;
    if (needWork && !(blocks.work = ByteBlock::Allocate(bytes))) return false;
    return static_cast<bool>(blocks.points = ByteBlock::Allocate(pointCount * sizeof(std::uint32_t)));
}

}  // namespace

std::int64_t MinimumSpacing(std::uint32_t samplesPerSec, int spacingFactor)
{
    return std::int64_t{samplesPerSec / 441} * spacingFactor;
}

std::size_t MaxSplicePoints(std::size_t samples, std::int64_t minSpacing)
{
    // Splice points lie more than minSpacing apart, and two rising crossings
    // at least 2 apart; the first is past sample 0.
    const auto spacing = static_cast<std::uint64_t>(std::max<std::int64_t>(minSpacing, 0));
    const std::uint64_t gap = std::max<std::uint64_t>(spacing + 1, 2);
    return static_cast<std::size_t>(samples / gap + 1);
}

std::size_t MarkSplicePoints(std::span<const std::int16_t> samples, std::int64_t minSpacing,
                             std::span<std::uint32_t> points)
{
    // Nothing within minSpacing after a splice point can be one, so the scan
    // starts again just past that distance.
    const std::size_t skip = static_cast<std::size_t>(std::max<std::int64_t>(minSpacing, 0)) + 1;
    const std::size_t n = samples.size();
    std::size_t count = 0;
    for (std::size_t i = skip; i < n && count < points.size(); ++i) {
        if (samples[i - 1] < 0 && samples[i] >= 0) {
            points[count++] = static_cast<std::uint32_t>(i);
            if (skip > n - i) break;
            i += skip - 1;
        }
    }
    return count;
}

std::size_t ExpandPass(std::span<std::int16_t> out, std::span<const std::int16_t> in, double ratio,
                       std::int64_t minSpacing, std::span<std::uint32_t> points)
{
    const std::size_t n = in.size();
    if (n == 0 || out.size() < n) return 0;
    const std::size_t count = MarkSplicePoints(in, minSpacing, points);
    const auto samples = static_cast<double>(n);
    const double toInsert = std::trunc(samples / ratio) - samples;

    std::size_t written = 0;  // samples in `out`
    std::size_t from = 0;     // first sample of `in` not yet written
    std::size_t inserted = 0;
    for (std::size_t p = 0; p < count; ++p) {
        const std::size_t j = points[p];
        if (!(static_cast<double>(inserted) < std::trunc(toInsert / samples * static_cast<double>(j)))) continue;
        // The stretch runs to the next splice point, or to the last sample but one.
        const std::size_t stretch = (p + 1 < count ? points[p + 1] : n - 1) - j;
        if (written + (n - from) + stretch > out.size()) continue;
        Copy(in, from, j - from, out.data() + written);
        written += j - from;
        Copy(in, j, stretch, out.data() + written);
        written += stretch;
        inserted += stretch;
        from = j;
    }
    Copy(in, from, n - from, out.data() + written);
    return written + (n - from);
}

std::size_t ShrinkPass(std::span<std::int16_t> out, std::span<const std::int16_t> in, double ratio,
                       std::int64_t minSpacing, std::span<std::uint32_t> points)
{
    const std::size_t n = in.size();
    if (n == 0 || out.size() < n) return 0;
    const std::size_t count = MarkSplicePoints(in, minSpacing, points);
    const auto samples = static_cast<double>(n);
    const double toRemove = samples - std::trunc(samples / ratio);

    std::size_t written = 0;
    std::size_t from = 0;  // first sample of the run being kept
    std::size_t removed = 0;
    for (std::size_t p = 0; p < count;) {
        const std::size_t j = points[p];
        if (!(static_cast<double>(removed) < std::trunc(toRemove / samples * static_cast<double>(j)))) {
            ++p;
            continue;
        }
        // Drop from j up to the next splice point, which is kept and not tested.
        const std::size_t end = p + 1 < count ? points[p + 1] : n;
        Copy(in, from, j - from, out.data() + written);
        written += j - from;
        removed += end - j;
        from = end;
        p += 2;
    }
    Copy(in, from, n - from, out.data() + written);
    return written + (n - from);
}

namespace {

// The block that holds the passes' result, and its length in bytes.
struct PassesResult {
    std::span<std::int16_t> block;
    std::size_t bytes = 0;
    bool stopped = false;
};

bool StopAsked(const std::atomic<bool>* stop) { return stop != nullptr && stop->load(std::memory_order_relaxed); }

// Passes toward trunc(first's bytes / speed) bytes. The first pass reads
// `first` and writes `x`; every later one reads what the pass before wrote
// and writes the other of `x` and `y`, so the two blocks are reused in turn
// and nothing is copied back. A shortening pass may write into the block it
// reads (x, y and first may be one block). `firstRead` is called once the
// first pass has changed the length: `first` is not read after it. Without
// a pass that changed anything the result is `first` (block empty).
PassesResult RunPasses(bool lengthen, std::span<const std::int16_t> first, std::span<std::int16_t> x,
                       std::span<std::int16_t> y, double speed, std::int64_t minSpacing, std::span<std::uint32_t> points,
                       const std::function<void()>& firstRead, const std::atomic<bool>* stop)
{
    const std::size_t firstBytes = first.size() * sizeof(std::int16_t);
    const double target = std::trunc(static_cast<double>(firstBytes) / speed);
    PassesResult result{{}, firstBytes};
    std::span<const std::int16_t> in = first;
    std::span<std::int16_t> out = x;
    std::span<std::int16_t> other = y;
    double ratio = Ratio(firstBytes, target);
    while (lengthen ? ratio <= 1.0 : ratio >= 1.0) {
        // A stop is heard between passes: one pass over a long tune takes a second or two.
        if (StopAsked(stop)) {
            result.stopped = true;
            break;
        }
        const std::size_t previous = result.bytes;
        const std::span<const std::int16_t> block = in.first(previous / 2);
        result.bytes = 2 * (lengthen ? ExpandPass(out, block, ratio, minSpacing, points)
                                     : ShrinkPass(out, block, ratio, minSpacing, points));
        if (result.bytes == previous) break;  // no progress: the input stands
        result.block = out;
        if (in.data() == first.data() && firstRead) firstRead();
        if (lengthen ? static_cast<double>(result.bytes) >= target : static_cast<double>(result.bytes) <= target) break;
        in = out;
        std::swap(out, other);
        ratio = Ratio(result.bytes, target);
    }
    return result;
}

// The two-block loops: the result ends in `out`.
PassesResult PassesInto(bool lengthen, std::span<std::int16_t> out, std::span<std::int16_t> work, std::size_t lengthBytes,
                        double speed, std::int64_t minSpacing, std::span<std::uint32_t> points,
                        const std::atomic<bool>* stop = nullptr)
{
    const PassesResult result =
        RunPasses(lengthen, work.first(lengthBytes / 2), out, work, speed, minSpacing, points, nullptr, stop);
    const std::span<const std::int16_t> from = result.block.empty() ? work : result.block;
    if (from.data() != out.data() && !result.stopped) std::copy_n(from.data(), result.bytes / 2, out.data());
    return {out, result.bytes, result.stopped};
}

}  // namespace

std::size_t LengthenSamples(std::span<std::int16_t> out, std::span<std::int16_t> work, std::size_t lengthBytes,
                            double speed, std::int64_t minSpacing, std::span<std::uint32_t> points)
{
    return PassesInto(true, out, work, lengthBytes, speed, minSpacing, points).bytes;
}

std::size_t ShortenSamples(std::span<std::int16_t> out, std::span<std::int16_t> work, std::size_t lengthBytes,
                           double speed, std::int64_t minSpacing, std::span<std::uint32_t> points)
{
    return PassesInto(false, out, work, lengthBytes, speed, minSpacing, points).bytes;
}

bool ChangeBlockSpeed(const WaveFormat& format, ByteBlock& samples, double speed, int spacingFactor,
                      MessageSink& sink, const std::atomic<bool>* stop)
{
    if (format.bitsPerSample != 16) {
        std::string text = "sample width is not supported for speed change [";
        text += std::to_string(format.bitsPerSample);
        text += " bits]";
        ShowPlainMessage(sink, text);
        return false;
    }
    if (!std::isfinite(speed) || speed <= 0 || spacingFactor < 0) {
        ReportGeneralError(sink, GeneralError::ParameterWrong);
        return false;
    }
    if (speed == 1.0) return true;
    const int channels = format.channels;
    if (channels != 1 && channels != 2) {
        std::string text = "channel count is not supported for speed change [";
        text += std::to_string(channels);
        text += "]";
        ShowPlainMessage(sink, text);
        return false;
    }

    // Each channel is changed by itself, from its own length in bytes.
    const std::size_t frames = samples.size() / (2 * static_cast<std::size_t>(channels));
    const std::size_t channelBytes = channels == 1 ? samples.size() : 2 * frames;
    if (frames == 0) return true;
    const bool lengthen = speed < 1.0;
    const double target = std::trunc(static_cast<double>(channelBytes) / speed);
    // Lengthening keeps blocks of twice the target, which every pass output
    // stays below; the result is shorter still, so it fits a tune when they do.
    if (lengthen && channels * 2 * target > kMaxTuneBytes) {
        ReportGeneralError(sink, GeneralError::DataSizeTooLarge);
        return false;
    }
    const std::size_t blockSamples = lengthen ? static_cast<std::size_t>(target) : frames;
    const std::int64_t minSpacing = MinimumSpacing(format.samplesPerSec, spacingFactor);

    // Mono shortening works in the tune's own block; mono lengthening reads
    // the tune in its first pass only and then goes back and forth between
    // two blocks, the tune given back meanwhile. Stereo works in copies.
    const bool inPlace = channels == 1 && !lengthen;
    Blocks blocks;
    if (!Allocate(blocks, inPlace ? 0 : channels, blockSamples, MaxSplicePoints(blockSamples, minSpacing),
                  !inPlace)) {
        ReportGeneralError(sink, GeneralError::NeedsMoreMemory);
        return false;
    }
    const std::span<std::uint32_t> points = Points(blocks.points);

    if (channels == 1) {
        const std::span<std::int16_t> tune = Samples16(samples);
        if (inPlace) {
            const PassesResult result = RunPasses(false, tune, tune, tune, speed, minSpacing, points, nullptr, stop);
            if (result.stopped) return false;
            if (result.block.empty()) return true;  // no pass made progress
            samples.Shrink(result.bytes);
            return true;
        }
        const std::span<std::int16_t> a = Samples16(blocks.out[0]);
        const PassesResult result = RunPasses(true, tune, a, Samples16(blocks.work), speed, minSpacing, points,
                                              [&samples] { samples.Reset(); }, stop);
        if (result.stopped) return false;
        if (result.block.empty()) return true;  // no pass made progress: the tune is untouched
        ByteBlock& holder = result.block.data() == a.data() ? blocks.out[0] : blocks.work;
        holder.Shrink(result.bytes);
        samples = std::move(holder);
        return true;
    }

    const std::span<std::int16_t> work = Samples16(blocks.work);
    const auto* interleaved = reinterpret_cast<const std::int16_t*>(samples.data());
    std::size_t lengths[2] = {};
    for (int c = 0; c < 2; ++c) {
        for (std::size_t i = 0; i < frames; ++i) work[i] = interleaved[2 * i + static_cast<std::size_t>(c)];
        const PassesResult result =
            PassesInto(lengthen, Samples16(blocks.out[c]), work, channelBytes, speed, minSpacing, points, stop);
        if (result.stopped) return false;
        lengths[c] = result.bytes;
    }
    const std::size_t framesOut = std::min(lengths[0], lengths[1]) / 2;
    if (lengths[0] == channelBytes && lengths[1] == channelBytes && samples.size() == 4 * frames)
        return true;  // neither channel changed
    ByteBlock result = ByteBlock::Allocate(4 * framesOut);
    if (!result) {
        ReportGeneralError(sink, GeneralError::NeedsMoreMemory);
        return false;
    }
    auto* out = reinterpret_cast<std::int16_t*>(result.data());
    const std::int16_t* left = Samples16(blocks.out[0]).data();
    const std::int16_t* right = Samples16(blocks.out[1]).data();
    for (std::size_t i = 0; i < framesOut; ++i) {
        out[2 * i] = left[i];
        out[2 * i + 1] = right[i];
    }
    samples = std::move(result);
    return true;
}

}  // namespace harkwell
