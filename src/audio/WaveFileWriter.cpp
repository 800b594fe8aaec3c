/*
 * Writes a PCM WAV file in one pass. Open writes the RIFF header, an 18-byte fmt chunk and a data
 * header with zero sizes. Write appends sample bytes and counts them, and Close goes through
 * Finish to pad the data and patch both sizes. The destructor does the same for a file opened in
 * place. The stream is either the target itself or a FileReplacement's file, which takes the
 * target's place only on an error-free commit. Failures are shown through the sink and returned as
 * a status that carries an errno value where one applies.
 */
#include "audio/WaveFileWriter.h"

#include "common/ErrorReport.h"
#include "common/LittleEndian.h"
#include "common/TextMarks.h"

#include <cerrno>
#include <cstring>

namespace harkwell {

namespace {

constexpr long kRiffSizeOffset = 4;
// The data size sits after 12 bytes of RIFF header, 8 of fmt header, 18 of fmt body and the 4
// bytes of "data": 42 in all.
constexpr long kDataSizeOffset = 42;
constexpr std::uint32_t kFormatChunkSize = 18;
// The RIFF size counts "WAVE", both chunk headers, the format and the padded data.
constexpr std::uint64_t kRiffOverhead = 4 + 8 + kFormatChunkSize + 8;
// The largest data size whose RIFF size, 38 bytes of overhead plus a pad byte, still fits in 32
// bits: 0xFFFFFFFF minus 39.
constexpr std::uint64_t kMaxDataSize = 0xFFFFFFFFu - kRiffOverhead - 1;

// errno is cleared before each step, so a failure that sets none is still reported, as EIO.
WaveFileStatus LastError() { return static_cast<WaveFileStatus>(errno != 0 ? errno : EIO); }

bool WriteBytes(std::FILE* file, const void* bytes, std::size_t count)
{
    return std::fwrite(bytes, 1, count, file) == count;
}

bool WriteChunkHeader(std::FILE* file, const char* id, std::uint32_t size)
{
    std::uint8_t header[8] = {};
    for (int i = 0; i < 4; ++i) header[i] = static_cast<std::uint8_t>(id[i]);
    WriteLe32(header + 4, size);
    return WriteBytes(file, header, sizeof header);
}

bool WriteSizeAt(std::FILE* file, long offset, std::uint32_t size)
{
    std::uint8_t bytes[4];
    WriteLe32(bytes, size);
    // Seeks from the start of the file, so after a patch the stream no longer sits at the end.
    return std::fseek(file, offset, SEEK_SET) == 0 && WriteBytes(file, bytes, sizeof bytes);
}

}  // namespace

WaveFileWriter::~WaveFileWriter()
{
    // A destructor has no one to tell; Close is the way to learn of a failure.
    if (file_) (void)Finish();
    // An unfinished replacement goes with its destructor; the old file stays.
}

WaveFileStatus WaveFileWriter::Fail(const char* message, WaveFileStatus status)
{
    ShowPlainMessage(sink_, message);
    return status;
}

WaveFileStatus WaveFileWriter::Open(const std::string& path, std::uint32_t sampleRate, std::uint16_t bitsPerSample,
                                    std::uint16_t channels, WaveWriteMode mode)
{
    if (IsOpen()) return Fail(HARKWELL_TEXT("harkwell::Messages", "ファイルはオープン済みです。"), WaveFileStatus::AlreadyOpen);
    if (path.empty()) return Fail(HARKWELL_TEXT("harkwell::Messages", "ファイル名がありません。"), WaveFileStatus::NoFileName);

    errno = 0;
    // ReplaceOnClose writes through a FileReplacement named after the target's last path
    // component; otherwise the target itself is truncated and written.
    if (mode == WaveWriteMode::ReplaceOnClose) {
        const auto slash = path.find_last_of('/');
        const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
        // What a killed write beside this target left goes first.
        RemoveStaleWorkFileTemporaries(path);
        replacement_ = std::make_unique<FileReplacement>(path, "." + name + ".harkwell-");
        if (!replacement_->File()) {
            const WaveFileStatus status = LastError();
            ShowPlainMessage(sink_, std::string(HARKWELL_TEXT("harkwell::Messages", "ファイルの作成に失敗しました。")) +
                                        " [" + replacement_->Failure() + "]");
            replacement_.reset();
            return status;
        }
    } else {
        file_.reset(std::fopen(path.c_str(), "wb"));
        if (!file_) return Fail(HARKWELL_TEXT("harkwell::Messages", "ファイルの作成に失敗しました。"), LastError());
    }
    // The counts are reset only once a stream is open, so a refusal above leaves the earlier state
    // alone.
    dataSize_ = 0;
    writeError_ = 0;
    path_ = path;
    std::FILE* file = Stream();

    // Both sizes are written as 0 here and patched by Finish once the data length is known.
    if (!WriteChunkHeader(file, "RIFF", 0) || !WriteBytes(file, "WAVE", 4))
        return Fail(HARKWELL_TEXT("harkwell::Messages", "リフチャンクの作成に失敗しました。"), LastError());
    if (!WriteChunkHeader(file, "fmt ", kFormatChunkSize))
        return Fail(HARKWELL_TEXT("harkwell::Messages", "フォーマットチャンクの作成に失敗しました。"), LastError());

    // 16 bits and 2 channels at 48000 Hz give block size 4 and 192000 bytes per second. Tag 1
    // marks PCM, and the last two bytes, an empty extension size, make the body 18 bytes.
    const std::uint32_t blockAlign = bitsPerSample / 8u * channels;
    std::uint8_t format[kFormatChunkSize] = {};
    WriteLe16(format, 1);
    WriteLe16(format + 2, channels);
    WriteLe32(format + 4, sampleRate);
    WriteLe32(format + 8, blockAlign * sampleRate);
    WriteLe16(format + 12, blockAlign);
    WriteLe16(format + 14, bitsPerSample);
    WriteLe16(format + 16, 0);
    if (!WriteBytes(file, format, sizeof format))
        return Fail(HARKWELL_TEXT("harkwell::Messages", "フォーマットチャンクの書き込みに失敗しました。"), WaveFileStatus::FormatWrittenShort);

    if (!WriteChunkHeader(file, "data", 0))
        return Fail(HARKWELL_TEXT("harkwell::Messages", "データチャンクの作成に失敗しました。"), LastError());
    return WaveFileStatus::Done;
}

WaveWriteResult WaveFileWriter::Write(const std::uint8_t* bytes, std::size_t count)
{
    // A data chunk past 4 GiB cannot state its size: refuse rather than wrap.
    const bool fits = IsOpen() && dataSize_ + count <= kMaxDataSize;
    // errno is cleared, so the code kept for a replacement comes from this write, or is EIO when
    // the write set none.
    errno = 0;
    if (!fits || !WriteBytes(Stream(), bytes, count)) {
        // A replacement with a gap must not take the old file's place.
        if (replacement_ && writeError_ == 0) writeError_ = errno != 0 ? errno : EIO;
        ShowPlainMessage(sink_, HARKWELL_TEXT("harkwell::Messages", "データの書き込みに失敗しました。"));
        return WaveWriteResult::Failed;
    }
    // Only bytes that were written are counted, so a refused write leaves the size at its last
    // good value.
    dataSize_ += count;
    return WaveWriteResult::Appended;
}

WaveFileStatus WaveFileWriter::Close()
{
    // Closing a writer that is not open succeeds, so Close may be called twice.
    if (!IsOpen()) return WaveFileStatus::Done;
    const WaveFileStatus status = Finish();
    if (status == WaveFileStatus::Done) return WaveFileStatus::Done;
    // A failure that Finish explained, a deferred write error or a refused commit, is shown with
    // that detail; other failures show the plain text.
    if (!failure_.empty()) {
        ShowPlainMessage(sink_, std::string(HARKWELL_TEXT("harkwell::Messages", "ファイルのクローズに失敗しました。")) +
                                    " [" + failure_ + "]");
        return status;
    }
    return Fail(HARKWELL_TEXT("harkwell::Messages", "ファイルのクローズに失敗しました。"), status);
}

WaveFileStatus WaveFileWriter::Finish()
{
    std::FILE* file = Stream();
    failure_.clear();
    // The cast loses no bits, because Write keeps dataSize_ at or below kMaxDataSize.
    const auto dataSize = static_cast<std::uint32_t>(dataSize_);
    // An odd data size gets one zero pad byte. It counts in the RIFF size but not in the data
    // size: 1001 bytes give a RIFF size of 38 + 1001 + 1 = 1040.
    const std::uint32_t padding = dataSize % 2;
    errno = 0;
    // The pad byte goes after the data, so the stream moves to the end first; each later step runs
    // only if every step before it worked.
    bool ok = std::fseek(file, 0, SEEK_END) == 0;
    ok = ok && (padding == 0 || std::fputc(0, file) != EOF);
    ok = ok && WriteSizeAt(file, kRiffSizeOffset, static_cast<std::uint32_t>(kRiffOverhead) + dataSize + padding);
    ok = ok && WriteSizeAt(file, kDataSizeOffset, dataSize);
    ok = ok && std::fflush(file) == 0;
    WaveFileStatus status = ok ? WaveFileStatus::Done : LastError();
    // A replacement whose writes failed earlier reports its first write error even when it closes
    // cleanly, and that status keeps it from being committed below.
    if (replacement_ && status == WaveFileStatus::Done && writeError_ != 0) {
        status = static_cast<WaveFileStatus>(writeError_);
        failure_ = FileDetail(path_, std::strerror(writeError_));
    }
    if (replacement_) {
        // Only a complete file takes the old one's place.
        if (status == WaveFileStatus::Done && !replacement_->Commit()) {
            status = LastError();
            failure_ = replacement_->Failure();
        }
        replacement_.reset();
        return status;
    }
    // release hands the stream to fclose so its holder does not close it again. A close error is
    // reported only when nothing failed before it.
    if (std::fclose(file_.release()) != 0 && status == WaveFileStatus::Done) status = LastError();
    return status;
}

}  // namespace harkwell
