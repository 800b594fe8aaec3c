/*
 * Loads WAV files into a WaveData by walking their RIFF chunks through bounded positional reads,
 * and hands every other kind of sound file to a TuneDecoder. Read checks the RIFF and WAVE ids,
 * steps over a fixed set of optional chunks around fmt and fact, validates the PCM record, then
 * shows and skips unknown chunks until it reaches data. It reads the data in blocks, either as it
 * is or mixing stereo to mono on the way, and polls LoadProgress for stops. Each refusal in Read
 * shows a message through the sink; a stop ends the load silently. Once loaded, a tune can be
 * mixed to mono in place, have its speed changed or have its bytes copied out, while its header
 * keeps the file's values.
 */
#include "audio/WaveData.h"

#include "audio/SpeedChange.h"
#include "audio/TuneFileKind.h"
#include "common/ErrorReport.h"
#include "common/Files.h"
#include "common/LittleEndian.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

namespace harkwell {

namespace {

// Builds a four-character chunk id from a literal; the literal's terminating null, its fifth char,
// is dropped.
constexpr ChunkId Id(const char (&text)[5]) { return {text[0], text[1], text[2], text[3]}; }

constexpr ChunkId kRiff = Id("RIFF");
constexpr ChunkId kWave = Id("WAVE");
constexpr ChunkId kFmt = Id("fmt ");
constexpr ChunkId kFact = Id("fact");
constexpr ChunkId kData = Id("data");
constexpr ChunkId kPad = Id("PAD ");
constexpr ChunkId kBext = Id("bext");
constexpr ChunkId kMinf = Id("minf");
constexpr ChunkId kElm1 = Id("elm1");
constexpr ChunkId kVphd = Id("vphd");

constexpr std::uint64_t kChunkHeaderSize = 8;
// The fixed part of a fmt body: tag, channels, rate, byte rate, block size and bits, two or four
// bytes each, as the reads in Read lay them out.
constexpr std::uint32_t kPcmRecordSize = 16;

// A chunk id as message text: unprintable bytes would garble the message box.
std::string IdText(const ChunkId& id)
{
    std::string text(id.begin(), id.end());
    // Only printable ASCII stays. Where char is signed, bytes from 0x80 up are negative, so the
    // first test turns them into '?' as well.
    for (char& c : text)
        if (c < 0x20 || c > 0x7E) c = '?';
    return text;
}

struct ChunkHeader {
    ChunkId id{};
    std::uint32_t size = 0;
};

// Positional reads of an open file that never reach past its last byte.
class FileImage {
public:
    // Holds the descriptor without owning it. The size is the one fstat gave at open, so bytes
    // added to the file later are never read.
    FileImage(int fd, std::uint64_t size) : fd_(fd), size_(size) {}

    std::uint64_t Size() const { return size_; }

    bool Read(std::uint64_t offset, void* destination, std::uint64_t count) const
    {
        // Written as two tests so that offset + count cannot wrap: with size 100, offset 96 and
        // count 8, the read fails because 8 > 4.
        if (offset > size_ || count > size_ - offset) return false;
        auto* out = static_cast<unsigned char*>(destination);
        while (count > 0) {
            // pread leaves the descriptor's position alone. Each call asks for at most 1 GiB, and
            // a short read carries on from where it stopped.
            const ssize_t got = pread(fd_, out, std::min<std::uint64_t>(count, 1u << 30), static_cast<off_t>(offset));
            // An interrupted call is retried; an end of file before count bytes, such as a file
            // that shrank, or any other error fails the whole read.
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) return false;
            out += got;
            offset += static_cast<std::uint64_t>(got);
            count -= static_cast<std::uint64_t>(got);
        }
        return true;
    }

    std::optional<ChunkHeader> HeaderAt(std::uint64_t offset) const
    {
        unsigned char bytes[kChunkHeaderSize];
        if (!Read(offset, bytes, sizeof bytes)) return std::nullopt;
        ChunkHeader header;
        std::memcpy(header.id.data(), bytes, 4);
        header.size = ReadLe32(bytes + 4);
        return header;
    }

    // True when the chunk's body ends within the file.
    bool BodyFits(std::uint64_t offset, const ChunkHeader& header) const
    {
        // The sum is taken in 64 bits, so a stated size near 4 GiB cannot wrap it; offset 12 with
        // size 16 needs a file of at least 36 bytes.
        return offset + kChunkHeaderSize + header.size <= size_;
    }

private:
    int fd_;
    std::uint64_t size_;
};

// The cause of a format that no later stage can play, draw or analyse; empty when usable.
std::string UnusableFormatCause(const WaveFormat& format)
{
    // The tests run in this order and the first cause found is shown. The block-size test relies
    // on the two before it: 2 channels of 16 bits need blockAlign 4.
    if (format.channels != 1 && format.channels != 2)
        return "channel count is not supported [" + std::to_string(format.channels) + "]";
    if (format.bitsPerSample != 8 && format.bitsPerSample != 16)
        return "sample width is not supported [" + std::to_string(format.bitsPerSample) + " bits]";
    if (format.blockAlign != format.channels * format.bitsPerSample / 8)
        return "block size does not fit the format [" + std::to_string(format.blockAlign) + "]";
    if (format.samplesPerSec == 0) return "sample rate is zero [0 Hz]";
    return {};
}

// Mixes frames whose input and output do not overlap, so the compiler can vectorise.
void MixStereo16(const std::int16_t* __restrict in, std::int16_t* __restrict out, std::size_t frames)
{
    // Both operands are promoted to int, so the sum cannot overflow, and the division truncates
    // toward zero: -3 and 0 give -1, and 32767 and 32767 give 32767.
    for (std::size_t i = 0; i < frames; ++i)
        out[i] = static_cast<std::int16_t>((in[2 * i] + in[2 * i + 1]) / 2);
}

void MixStereo8(const std::uint8_t* __restrict in, std::uint8_t* __restrict out, std::size_t frames)
{
    // 8-bit samples are unsigned around 0x80. Each is centred, averaged as a signed value and
    // shifted back: 0x00 and 0x01 give (-128 + -127) / 2 = -127, stored as 0x01.
    for (std::size_t i = 0; i < frames; ++i)
        out[i] = static_cast<std::uint8_t>(((in[2 * i] - 0x80) + (in[2 * i + 1] - 0x80)) / 2 + 0x80);
}

// How a block-wise read ended.
enum class BlockRead { Done, Failed, Stopped };

// Tells `progress` how far a read has come and whether to go on; every read
// goes on without one.
bool GoOn(LoadProgress* progress, std::uint64_t done, std::uint64_t total)
{
    // total is never zero here, because both callers ask only while done < total.
    if (progress == nullptr) return true;
    if (progress->StopAsked()) return false;
    progress->Advance(static_cast<double>(done) / static_cast<double>(total));
    return true;
}

// Reads `count` bytes at `offset` in blocks large enough to cost nothing,
// small enough that a stop is taken within a fraction of a second.
BlockRead ReadInBlocks(const FileImage& image, std::uint64_t offset, std::uint8_t* destination, std::uint64_t count,
                       LoadProgress* progress)
{
    // Blocks are 16 MiB. A stop is checked and progress advanced before each block, the first one
    // included.
    constexpr std::uint64_t kBlockBytes = std::uint64_t{16} << 20;
    for (std::uint64_t done = 0; done < count;) {
        if (!GoOn(progress, done, count)) return BlockRead::Stopped;
        const std::uint64_t run = std::min(kBlockBytes, count - done);
        if (!image.Read(offset + done, destination + done, run)) return BlockRead::Failed;
        done += run;
    }
    return BlockRead::Done;
}

// Reads the stereo frames at `offset` block by block and mixes each into
// `mono`, which holds one sample per frame, as MixToMono would.
BlockRead ReadMixedToMono(const FileImage& image, std::uint64_t offset, bool eightBit, ByteBlock& mono,
                          LoadProgress* progress)
{
    constexpr std::size_t kBlockFrames = std::size_t{1} << 16;
    constexpr std::size_t kBlocksBetweenLooks = 64;
    const std::size_t sampleBytes = eightBit ? 1 : 2;
    // The frame count comes from the mono size that Read allocated, so a partial frame at the end
    // of the data is never read.
    const std::size_t frames = mono.size() / sampleBytes;
    std::vector<std::uint8_t> block(kBlockFrames * 2 * sampleBytes);
    for (std::size_t done = 0, blocks = 0; done < frames; ++blocks) {
        // Sixty-four blocks of 64 Ki frames, about 4.2 million frames, lie between looks at
        // progress; the first look comes before any read.
        if (blocks % kBlocksBetweenLooks == 0 && !GoOn(progress, done, frames)) return BlockRead::Stopped;
        const std::size_t run = std::min(kBlockFrames, frames - done);
        // The file offset moves by whole stereo frames of 2 or 4 bytes, while the output moves by
        // one sample per frame.
        if (!image.Read(offset + done * 2 * sampleBytes, block.data(), run * 2 * sampleBytes)) return BlockRead::Failed;
        if (eightBit) {
            MixStereo8(block.data(), mono.data() + done, run);
        } else {
            // The block and the samples are aligned for 16-bit access by their allocators.
            MixStereo16(reinterpret_cast<const std::int16_t*>(block.data()),
                        reinterpret_cast<std::int16_t*>(mono.data()) + done, run);
        }
        done += run;
    }
    return BlockRead::Done;
}

}  // namespace

void ReportFileError(MessageSink& sink, WaveFileError code)
{
    switch (code) {
    case WaveFileError::NotFound: ShowPlainMessage(sink, "file is not found"); break;
    case WaveFileError::DifferentFormat: ShowPlainMessage(sink, "file is different format"); break;
    case WaveFileError::CannotOpen: ShowPlainMessage(sink, "file can not open"); break;
    default: ShowPlainMessage(sink, ""); break;
    }
}

void ReportFormatError(MessageSink& sink, WaveFileError code, std::string_view detail)
{
    std::string text = code == WaveFileError::DifferentFormat ? "file is different format" : "";
    text.append(" [").append(detail).append("]");
    // The text is cut to 1023 characters, so a long detail is shortened rather than shown whole.
    if (text.size() > 1023) text.resize(1023);
    ShowPlainMessage(sink, text);
}

std::optional<WaveData> WaveData::Load(const std::string& path, MessageSink& sink)
{
    return Read(path, sink, false);
}

std::optional<WaveData> WaveData::LoadMono(const std::string& path, MessageSink& sink, TuneDecoder& decoder)
{
    LoadProgress progress;
    return LoadMono(path, sink, decoder, progress);
}

std::optional<WaveData> WaveData::LoadMono(const std::string& path, MessageSink& sink, TuneDecoder& decoder,
                                           LoadProgress& progress)
{
    // Files that ChooseTuneReader gives to the WAV reader go through Read with mono mixing and
    // this progress; every other file goes to the decoder.
    if (ChooseTuneReader(path) == TuneReader::Wave) return Read(path, sink, true, &progress);
    std::optional<DecodedTune> decoded = decoder.DecodeMono(path, sink, progress);
    if (!decoded) return std::nullopt;
    return FromDecoded(std::move(*decoded));
}

WaveData WaveData::FromDecoded(DecodedTune decoded)
{
    WaveData wave;
    const std::uint32_t rate = decoded.sampleRate;
    // Sets a 16-bit mono PCM format with byte rate = rate × 2 and block size 2, so 48000 Hz gives
    // 96000 bytes per second.
    wave.format_ = {kWaveFormatPcm, 1, rate, rate * 2, 2, 16};
    wave.samples_ = std::move(decoded.samples);
    wave.source_ = std::move(decoded.source);
    const auto bytes = static_cast<std::uint32_t>(wave.samples_.size());
    // The header is that of a plain WAV of these samples. The 36 counts WAVE, the fmt header with
    // its 16-byte body and the data header, so 2000 sample bytes give a RIFF size of 2036.
    wave.header_ = {kRiff, 36 + bytes, kWave, kFmt, kPcmRecordSize, kData, bytes};
    return wave;
}

std::optional<WaveData> WaveData::Read(const std::string& path, MessageSink& sink, bool mono, LoadProgress* progress)
{
    std::string cause;
    FilePtr file = OpenForReading(path, &cause);
    struct stat info {};
    // A FIFO or a device is named as such (a folder stays "not found"): the
    // user sees why the tune was refused without it ever being opened.
    if (!file && stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode) && !S_ISREG(info.st_mode)) {
        ShowPlainMessage(sink, "file can not open [" + FileDetail(path, cause) + "]");
        return std::nullopt;
    }
    // A failed open for any other reason, a folder, or a failed fstat all show "not found".
    if (!file || fstat(fileno(file.get()), &info) != 0) {
        ReportFileError(sink, WaveFileError::NotFound);
        return std::nullopt;
    }
    const FileImage image(fileno(file.get()), static_cast<std::uint64_t>(info.st_size));
    // Each format refusal names the chunk id that was expected or found, as in "file is different
    // format [fmt ]".
    const auto refuse = [&sink](const ChunkId& id) {
        ReportFormatError(sink, WaveFileError::DifferentFormat, IdText(id));
        return std::nullopt;
    };

    WaveData wave;
    WaveHeader& header = wave.header_;
    unsigned char riff[12] = {};
    // The RIFF id is copied even from a short file; the zeros left in the buffer then fail the
    // comparison.
    const bool haveRiff = image.Read(0, riff, 4);
    std::memcpy(header.riffId.data(), riff, 4);
    if (!haveRiff || header.riffId != kRiff) return refuse(kRiff);
    const bool haveWave = image.Read(4, riff + 4, 8);
    header.riffSize = ReadLe32(riff + 4);
    std::memcpy(header.waveId.data(), riff + 8, 4);
    if (!haveWave || header.waveId != kWave) return refuse(kWave);

    std::uint64_t offset = 12;
    // Optional chunks are stepped over only in the order given, each at most once.
    const auto skipOptional = [&](std::initializer_list<ChunkId> order) {
        // Each listed id is tried once at the current offset, and a mismatch moves to the next id
        // without moving the offset. With bext and then PAD in the file, only bext is skipped, and
        // PAD then makes the fmt test fail.
        for (const ChunkId& wanted : order) {
            const auto chunk = image.HeaderAt(offset);
            if (!chunk || chunk->id != wanted) continue;
            // A listed chunk whose body runs past the end fails the walk; failedChunk then names
            // that chunk.
            if (!image.BodyFits(offset, *chunk)) return false;
            offset += kChunkHeaderSize + chunk->size;
        }
        return true;
    };
    // Called only after skipOptional fails, and that happens only with a readable header at
    // offset, so a header is there to read.
    const auto failedChunk = [&]() { return image.HeaderAt(offset)->id; };

    if (!skipOptional({kPad, kBext, kMinf, kElm1})) return refuse(failedChunk());

    const auto fmt = image.HeaderAt(offset);
    // fmt must come next, hold at least the 16-byte PCM record and end inside the file; because it
    // fits, the record read below lies within the file.
    if (!fmt || fmt->id != kFmt || fmt->size < kPcmRecordSize || !image.BodyFits(offset, *fmt)) return refuse(kFmt);
    unsigned char record[kPcmRecordSize];
    image.Read(offset + kChunkHeaderSize, record, sizeof record);
    header.fmtId = fmt->id;
    header.fmtSize = fmt->size;
    wave.format_ = {ReadLe16(record),      ReadLe16(record + 2),  ReadLe32(record + 4),
                    ReadLe32(record + 8),  ReadLe16(record + 12), ReadLe16(record + 14)};
    // An unusable format is refused with its own cause, without the "different format" prefix.
    if (const std::string unusable = UnusableFormatCause(wave.format_); !unusable.empty()) {
        ShowPlainMessage(sink, unusable);
        return std::nullopt;
    }
    // The whole stated fmt body is stepped over, so any bytes past the 16-byte record are ignored.
    offset += kChunkHeaderSize + fmt->size;

    // An optional fact chunk after fmt must hold exactly four bytes.
    if (const auto fact = image.HeaderAt(offset); fact && fact->id == kFact) {
        if (fact->size != 4 || !image.BodyFits(offset, *fact)) return refuse(kFact);
        offset += kChunkHeaderSize + 4;
    }

    // The second pass also accepts vphd, which is never accepted before fmt.
    if (!skipOptional({kPad, kBext, kMinf, kElm1, kVphd})) return refuse(failedChunk());

    // Anything else before the data is shown and stepped over.
    std::optional<ChunkHeader> chunk;
    // Each unknown chunk before data shows its own message but the load goes on. If that chunk's
    // body runs past the end, the load ends with no further message.
    while ((chunk = image.HeaderAt(offset)) && chunk->id != kData) {
        ReportFormatError(sink, WaveFileError::DifferentFormat, IdText(chunk->id));
        if (!image.BodyFits(offset, *chunk)) return std::nullopt;
        offset += kChunkHeaderSize + chunk->size;
    }
    // Running out of headers, or a data chunk longer than the file, is refused with "data".
    if (!chunk || !image.BodyFits(offset, *chunk)) return refuse(kData);

    header.dataId = chunk->id;
    header.dataSize = chunk->size;
    // The source keeps the file's channel count and rate, even when the samples are mixed to mono
    // below.
    wave.source_ = {"pcm", wave.format_.channels, wave.format_.samplesPerSec};
    if (mono && wave.format_.channels == 2) {
        const std::uint32_t frameBytes = wave.format_.bitsPerSample == 8 ? 2 : 4;
        // The mono size is whole frames times one sample: 4002 bytes of 16-bit stereo give 1000
        // frames and 2000 bytes, and 1001 bytes of 8-bit give 500. A partial frame is dropped.
        wave.samples_ = ByteBlock::Allocate(chunk->size / frameBytes * (frameBytes / 2));
        if (!wave.samples_) {
            ReportGeneralError(sink, GeneralError::NeedsMoreMemory);
            return std::nullopt;
        }
        const BlockRead read = ReadMixedToMono(image, offset + kChunkHeaderSize, frameBytes == 2, wave.samples_, progress);
        // A stop ends the load without a message; a read that fails after the checks above is
        // shown as "can not open".
        if (read == BlockRead::Stopped) return std::nullopt;
        if (read == BlockRead::Failed) {
            ReportFileError(sink, WaveFileError::CannotOpen);
            return std::nullopt;
        }
        // Only the format changes here. The header keeps the file's data size, just as Load
        // followed by MixToMono would.
        wave.BecomeMono();
        return wave;
    }
    wave.samples_ = ByteBlock::Allocate(chunk->size);
    if (!wave.samples_) {
        ReportGeneralError(sink, GeneralError::NeedsMoreMemory);
        return std::nullopt;
    }
    const BlockRead read = ReadInBlocks(image, offset + kChunkHeaderSize, wave.samples_.data(), chunk->size, progress);
    if (read == BlockRead::Stopped) return std::nullopt;
    if (read == BlockRead::Failed) {
        ReportFileError(sink, WaveFileError::CannotOpen);
        return std::nullopt;
    }
    return wave;
}

WaveData::WaveData(const WaveFormat& format, const std::uint8_t* samples, std::uint32_t frames)
    : format_(format)
{
    // The length is computed in size_t from whole bytes per sample: 16 bits, 2 channels and 100
    // frames give 400 bytes.
    const std::size_t length = std::size_t{format.bitsPerSample} / 8 * format.channels * frames;
    samples_ = ByteBlock::Allocate(length);
    // Nothing is copied when the allocation failed or there are no frames.
    if (samples_ && length > 0) std::memcpy(samples_.data(), samples, length);
}

std::uint32_t WaveData::Frames() const
{
    const std::uint32_t frameBytes = std::uint32_t{format_.bitsPerSample} / 8 * format_.channels;
    // Fewer than 8 bits or no channels give 0 frames instead of a division by zero, and a partial
    // frame at the end is not counted.
    return frameBytes == 0 ? 0 : Length() / frameBytes;
}

void WaveData::MixToMono()
{
    if (format_.channels != 2) return;
    std::uint8_t* bytes = samples_.data();
    std::size_t frames = 0;
    if (format_.bitsPerSample == 8) {
        // Output byte i is written only after inputs 2i and 2i+1 were read, and i ≤ 2i, so a
        // forward pass in place never overwrites unread input.
        frames = samples_.size() / 2;
        for (std::size_t i = 0; i < frames; ++i) {
            const int left = bytes[2 * i] - 0x80;
            const int right = bytes[2 * i + 1] - 0x80;
            bytes[i] = static_cast<std::uint8_t>((left + right) / 2 + 0x80);
        }
        samples_.Shrink(frames);
    } else {
        // In place: frame i lands at byte 2i, after its own bytes 4i..4i+3 were
        // read. Past frame 0, runs of frames whose output does not reach their
        // input are mixed as one, doubling in size along the block.
        frames = samples_.size() / 4;
        auto* samples = reinterpret_cast<std::int16_t*>(bytes);
        // Frame 0 is mixed on its own. Its output overlaps its input, and the run length below,
        // bounded by done, would be 0 there and never advance.
        if (frames > 0) samples[0] = static_cast<std::int16_t>((samples[0] + samples[1]) / 2);
        for (std::size_t done = 1; done < frames;) {
            // Keeping run ≤ done puts outputs done..done+run-1 below the inputs that start at
            // 2·done, as __restrict needs. Ten frames go as runs of 1, 2, 4 and 2, starting at
            // frames 1, 2, 4 and 8.
            const std::size_t run = std::min({frames - done, done, std::size_t{1} << 16});
            MixStereo16(samples + 2 * done, samples + done, run);
            done += run;
        }
        // Each mono frame keeps 2 bytes, and a partial frame at the end is dropped.
        samples_.Shrink(frames * 2);
    }
    BecomeMono();
}

void WaveData::BecomeMono()
{
    // Halves the block size and the byte rate: 16-bit stereo at 44100 Hz goes from 4 and 176400 to
    // 2 and 88200. It is called only when there were two channels.
    format_.blockAlign = static_cast<std::uint16_t>(format_.blockAlign / 2);
    format_.avgBytesPerSec /= 2;
    format_.channels = 1;
}

bool WaveData::ChangeSpeed(double speed, int spacingFactor, MessageSink& sink)
{
    return ChangeBlockSpeed(format_, samples_, speed, spacingFactor, sink);
}

std::uint32_t WaveData::CopySamples(std::uint8_t* destination) const
{
    // The copy is skipped when there are no samples; Length is returned either way.
    if (samples_.size() > 0) std::memcpy(destination, samples_.data(), samples_.size());
    return Length();
}

}  // namespace harkwell
