/*
 * Checks the WAVE file writer by reading back the bytes it leaves on disk, both directly and
 * through WaveData::Load, and the messages it sends to a recording sink. Each test owns a
 * temporary folder with track.wav inside it. A writer is opened, fed sample bytes by Write, and
 * finished by Close or by its destructor. Failures come back as statuses, errno values among them,
 * with a message in the sink. The ReplaceOnClose tests look at the whole folder to show that a
 * temporary file sits beside the target until Close, and that the old file stays whole until then.
 */
#include "audio/WaveData.h"
#include "audio/WaveFileWriter.h"

#include "fakes/RecordingMessageSink.h"
#include "fakes/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <algorithm>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace harkwell {
namespace {

using testing::ReadBytes;
using testing::RecordingMessageSink;
using testing::TempDir;
using Bytes = std::vector<std::uint8_t>;
using Texts = std::vector<std::string>;

// Reads a little-endian 32-bit field, lowest byte first: the bytes 2A 00 00 00 give 42, as in the
// RIFF size checked below.
std::uint32_t Read32(const Bytes& bytes, std::size_t at)
{
    return std::uint32_t{bytes[at]} | std::uint32_t{bytes[at + 1]} << 8 | std::uint32_t{bytes[at + 2]} << 16 |
           std::uint32_t{bytes[at + 3]} << 24;
}

// Reads a little-endian 16-bit field, the same way as Read32 but over two bytes.
std::uint16_t Read16(const Bytes& bytes, std::size_t at) { return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8); }

// Returns the four bytes at `at` as text, for chunk ids such as RIFF and fmt.
std::string Id(const Bytes& bytes, std::size_t at) { return {bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at) + 4}; }

// dir_ is declared before path_ because members start in declaration order, so path_ is built from
// a folder that already exists.
class WaveFileWriterTest : public ::testing::Test {
protected:
    TempDir dir_;
    std::string path_ = dir_.File("track.wav");
    RecordingMessageSink sink_;
};

// The expected 50 bytes are 12 for the RIFF header, 8 plus 18 for the fmt chunk, 8 for the data
// header, 3 data bytes and 1 pad byte that keeps the chunk at an even length.
TEST_F(WaveFileWriterTest, WritesTheExactLayoutWithAPadAfterOddData)
{
    WaveFileWriter writer(sink_);
    ASSERT_EQ(writer.Open(path_, 44100, 16, 2), WaveFileStatus::Done);
    const std::uint8_t first[] = {0x11, 0x22};
    const std::uint8_t second[] = {0x33};
    EXPECT_EQ(writer.Write(first, 2), WaveWriteResult::Appended);
    EXPECT_EQ(writer.Write(second, 1), WaveWriteResult::Appended);
    EXPECT_EQ(writer.Close(), WaveFileStatus::Done);
    EXPECT_FALSE(writer.IsOpen());

    const Bytes file = ReadBytes(path_);
    ASSERT_EQ(file.size(), 50u);
    EXPECT_EQ(Id(file, 0), "RIFF");
    // 42 is the file size less the 8 bytes of RIFF id and size, so the pad byte is counted here.
    EXPECT_EQ(Read32(file, 4), 42u);
    EXPECT_EQ(Id(file, 8), "WAVE");
    EXPECT_EQ(Id(file, 12), "fmt ");
    // An 18-byte fmt body, so the extra-size field at offset 36 is present and 0.
    EXPECT_EQ(Read32(file, 16), 18u);
    EXPECT_EQ(Read16(file, 20), 1u);
    EXPECT_EQ(Read16(file, 22), 2u);
    EXPECT_EQ(Read32(file, 24), 44100u);
    // The byte rate is the rate times the block align: 44100 × 4 = 176400, with a block of 2
    // channels × 16 / 8 bytes.
    EXPECT_EQ(Read32(file, 28), 176400u);
    EXPECT_EQ(Read16(file, 32), 4u);
    EXPECT_EQ(Read16(file, 34), 16u);
    EXPECT_EQ(Read16(file, 36), 0u);
    EXPECT_EQ(Id(file, 38), "data");
    // The data size stays 3, because the pad byte is not part of it.
    EXPECT_EQ(Read32(file, 42), 3u);
    // The two writes arrive joined in order, followed by the zero pad.
    EXPECT_EQ(Bytes(file.begin() + 46, file.end()), (Bytes{0x11, 0x22, 0x33, 0x00}));
    EXPECT_TRUE(sink_.messages.empty());
}

TEST_F(WaveFileWriterTest, RoundTripsThroughTheReader)
{
    struct Case {
        std::uint32_t rate;
        std::uint16_t bits, channels;
        std::size_t bytes;
    };
    // The cases mix rates, widths and channel counts, with an odd byte count (3) and an empty data
    // chunk (0); each count is a whole number of blocks for its format.
    const Case cases[] = {{44100, 16, 2, 4 * 1000}, {8000, 8, 1, 3}, {22050, 8, 2, 0}, {48000, 16, 1, 2 * 777}};
    for (const auto& c : cases) {
        Bytes samples(c.bytes);
        // The pattern i × 31 + 5, cut to a byte, means a dropped, doubled or moved 100-byte piece
        // changes the bytes compared below.
        for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<std::uint8_t>(i * 31 + 5);
        WaveFileWriter writer(sink_);
        ASSERT_EQ(writer.Open(path_, c.rate, c.bits, c.channels), WaveFileStatus::Done);
        // In pieces, as the extraction writes.
        for (std::size_t at = 0; at < samples.size(); at += 100)
            ASSERT_EQ(writer.Write(samples.data() + at, std::min<std::size_t>(100, samples.size() - at)),
                      WaveWriteResult::Appended);
        ASSERT_EQ(writer.Close(), WaveFileStatus::Done);

        auto wave = WaveData::Load(path_, sink_);
        ASSERT_TRUE(wave) << c.rate;
        EXPECT_EQ(wave->Header().fmtSize, 18u);
        // The block align is derived as the writer must write it: 8 bits / 8 × 2 channels gives 2,
        // and 22050 × 2 gives 44100 bytes a second.
        const std::uint16_t blockAlign = static_cast<std::uint16_t>(c.bits / 8 * c.channels);
        EXPECT_EQ(wave->Format(), (WaveFormat{1, c.channels, c.rate, c.rate * blockAlign, blockAlign, c.bits}));
        EXPECT_EQ(Bytes(wave->Samples().begin(), wave->Samples().end()), samples);
    }
    EXPECT_TRUE(sink_.messages.empty());
}

TEST_F(WaveFileWriterTest, RefusesAnEmptyPathAndASecondOpen)
{
    WaveFileWriter writer(sink_);
    // An empty path is refused with a message and leaves no file open.
    EXPECT_EQ(writer.Open("", 44100, 16, 2), WaveFileStatus::NoFileName);
    EXPECT_FALSE(writer.IsOpen());
    EXPECT_EQ(sink_.Texts(), Texts{"ファイル名がありません。"});

    ASSERT_EQ(writer.Open(path_, 44100, 16, 2), WaveFileStatus::Done);
    const std::uint8_t frame[] = {1, 2, 3, 4};
    ASSERT_EQ(writer.Write(frame, 4), WaveWriteResult::Appended);
    const std::string other = dir_.File("other.wav");
    // A second Open while a file is open is refused. It does not create the other file or disturb
    // the one being written, whose rate and 4 bytes the load below finds intact.
    EXPECT_EQ(writer.Open(other, 8000, 8, 1), WaveFileStatus::AlreadyOpen);
    EXPECT_EQ(sink_.Texts(), (Texts{"ファイル名がありません。", "ファイルはオープン済みです。"}));
    EXPECT_FALSE(std::filesystem::exists(other));
    ASSERT_EQ(writer.Close(), WaveFileStatus::Done);

    auto wave = WaveData::Load(path_, sink_);
    ASSERT_TRUE(wave);
    EXPECT_EQ(wave->Format().samplesPerSec, 44100u);
    EXPECT_EQ(wave->Length(), 4u);
    // Every message the two refusals sent is of the plain kind.
    for (const auto& message : sink_.messages) EXPECT_EQ(message.kind, MessageKind::Plain);
}

TEST_F(WaveFileWriterTest, ClosingWithoutOpenDoesNothing)
{
    WaveFileWriter writer(sink_);
    // Close on a writer that never opened a file is accepted without a message.
    EXPECT_EQ(writer.Close(), WaveFileStatus::Done);
    EXPECT_TRUE(sink_.messages.empty());
}

TEST_F(WaveFileWriterTest, ReportsFilesThatCannotBeCreatedOrFinished)
{
    WaveFileWriter writer(sink_);
    // For a folder that does not exist, Open returns the errno value ENOENT itself, cast to a
    // status.
    EXPECT_EQ(writer.Open(dir_.File("no/such/folder.wav"), 44100, 16, 2), static_cast<WaveFileStatus>(ENOENT));
    EXPECT_EQ(sink_.Texts(), Texts{"ファイルの作成に失敗しました。"});
    // After a failed Open there is nothing to close, so Close reports Done.
    EXPECT_EQ(writer.Close(), WaveFileStatus::Done);

    // A full disk: the buffered bytes cannot be flushed, and Close says so.
    RecordingMessageSink fullSink;
    WaveFileWriter full(fullSink);
    // /dev/full accepts the open and the bytes are buffered, so Open and Write succeed; only the
    // flush at Close meets ENOSPC.
    ASSERT_EQ(full.Open("/dev/full", 44100, 16, 2), WaveFileStatus::Done);
    const std::uint8_t frame[] = {1, 2, 3, 4};
    ASSERT_EQ(full.Write(frame, 4), WaveWriteResult::Appended);
    EXPECT_EQ(full.Close(), static_cast<WaveFileStatus>(ENOSPC));
    EXPECT_EQ(fullSink.Texts().back(), "ファイルのクローズに失敗しました。");
    // Even a failed Close leaves the writer closed.
    EXPECT_FALSE(full.IsOpen());
}

TEST_F(WaveFileWriterTest, WriteWithoutAFileFails)
{
    WaveFileWriter writer(sink_);
    const std::uint8_t byte = 0;
    // Write without an open file fails and reports it.
    EXPECT_EQ(writer.Write(&byte, 1), WaveWriteResult::Failed);
    EXPECT_EQ(sink_.Texts(), Texts{"データの書き込みに失敗しました。"});
}

TEST_F(WaveFileWriterTest, AWriterDestroyedOpenLeavesACompleteFile)
{
    {
        // The writer goes out of scope still open, and its destructor finishes the file so that
        // the reader can load it: 4 bytes of 16-bit mono are 2 frames.
        WaveFileWriter writer(sink_);
        ASSERT_EQ(writer.Open(path_, 44100, 16, 1), WaveFileStatus::Done);
        const std::uint8_t samples[] = {1, 0, 2, 0};
        ASSERT_EQ(writer.Write(samples, 4), WaveWriteResult::Appended);
    }
    auto wave = WaveData::Load(path_, sink_);
    ASSERT_TRUE(wave);
    EXPECT_EQ(wave->Frames(), 2u);
    EXPECT_TRUE(sink_.messages.empty());
}

// Every file of the folder by name, what the writer left included.
std::vector<std::string> FolderNames(const TempDir& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) names.push_back(entry.path().filename());
    // Sorted so that the lists compare equal whatever order the directory gives; names starting
    // with a dot are included.
    std::sort(names.begin(), names.end());
    return names;
}

// Writes the same three odd bytes as the layout test in the given mode and returns the file. It
// checks with EXPECT because gtest's ASSERT macros only work in functions returning void.
Bytes WriteOddFile(WaveFileWriter& writer, const std::string& path, WaveWriteMode mode)
{
    EXPECT_EQ(writer.Open(path, 44100, 16, 2, mode), WaveFileStatus::Done);
    const std::uint8_t samples[] = {0x11, 0x22, 0x33};
    EXPECT_EQ(writer.Write(samples, 3), WaveWriteResult::Appended);
    EXPECT_EQ(writer.Close(), WaveFileStatus::Done);
    return ReadBytes(path);
}

TEST_F(WaveFileWriterTest, AReplacementKeepsTheOldFileUntilCloseAndWritesTheSameBytes)
{
    WaveFileWriter inPlace(sink_);
    // The in-place result is the reference that the replacement must match byte for byte.
    const Bytes expected = WriteOddFile(inPlace, dir_.File("in-place.wav"), WaveWriteMode::InPlace);

    testing::WriteBytes(path_, {1, 2, 3});
    // The old file gets mode 0640 so that the check after Close shows the replacement took that
    // mode over.
    ASSERT_EQ(chmod(path_.c_str(), 0640), 0);
    WaveFileWriter writer(sink_);
    ASSERT_EQ(writer.Open(path_, 44100, 16, 2, WaveWriteMode::ReplaceOnClose), WaveFileStatus::Done);
    const std::uint8_t samples[] = {0x11, 0x22, 0x33};
    ASSERT_EQ(writer.Write(samples, 3), WaveWriteResult::Appended);
    // Until Close the target still holds the old three bytes, while the new data goes to a
    // temporary file beside it.
    EXPECT_EQ(ReadBytes(path_), (Bytes{1, 2, 3}));
    EXPECT_EQ(FolderNames(dir_).size(), 3u);  // the old file, the other one and the temporary
    EXPECT_EQ(writer.Close(), WaveFileStatus::Done);

    EXPECT_EQ(ReadBytes(path_), expected);
    // After Close the temporary file is gone and track.wav holds the new content.
    EXPECT_EQ(FolderNames(dir_), (std::vector<std::string>{"in-place.wav", "track.wav"}));
    struct stat info {};
    ASSERT_EQ(stat(path_.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_TRUE(sink_.messages.empty());
}

TEST_F(WaveFileWriterTest, AReplacementNotClosedRemovesOnlyItsTemporaryFile)
{
    testing::WriteBytes(path_, {1, 2, 3});
    {
        WaveFileWriter writer(sink_);
        // Destroyed without Close, a replacement removes its temporary file and leaves the old
        // file as it was. The in-place writer, by contrast, finishes its file when destroyed.
        ASSERT_EQ(writer.Open(path_, 44100, 16, 1, WaveWriteMode::ReplaceOnClose), WaveFileStatus::Done);
        const std::uint8_t samples[] = {1, 0, 2, 0};
        ASSERT_EQ(writer.Write(samples, 4), WaveWriteResult::Appended);
    }
    EXPECT_EQ(ReadBytes(path_), (Bytes{1, 2, 3}));
    EXPECT_EQ(FolderNames(dir_), std::vector<std::string>{"track.wav"});
    EXPECT_TRUE(sink_.messages.empty());
}

TEST_F(WaveFileWriterTest, AReplacementFirstRemovesWhatAKilledOneLeftBesideIt)
{
    // A rip killed two minutes ago, and one of another copy still going on.
    const std::string killed = dir_.File(".track.wav.harkwell-Ab12Cd");
    const std::string going = dir_.File(".other.wav.harkwell-Ef34Gh");
    testing::WriteBytes(killed, {1});
    testing::WriteBytes(going, {2});
    // The leftover named for track.wav is aged two minutes, while the one named for other.wav is
    // fresh and belongs to another target.
    std::filesystem::last_write_time(killed,
                                     std::filesystem::file_time_type::clock::now() - std::chrono::minutes(2));
    WaveFileWriter writer(sink_);
    ASSERT_EQ(writer.Open(path_, 44100, 16, 1, WaveWriteMode::ReplaceOnClose), WaveFileStatus::Done);
    ASSERT_EQ(writer.Close(), WaveFileStatus::Done);
    // Open removed the aged leftover beside track.wav and kept the fresh one of the other target.
    // An Open and Close with no data still leave a track.wav.
    EXPECT_EQ(FolderNames(dir_), (std::vector<std::string>{".other.wav.harkwell-Ef34Gh", "track.wav"}));
}

TEST_F(WaveFileWriterTest, AReplacementRefusesWhatIsNotARegularFile)
{
    // A FIFO sits at the target path. The replacement mode refuses it, names the path and the
    // reason in the message, and leaves the FIFO in place; lstat checks the entry itself.
    ASSERT_EQ(mkfifo(path_.c_str(), 0600), 0);
    WaveFileWriter writer(sink_);
    EXPECT_NE(writer.Open(path_, 44100, 16, 1, WaveWriteMode::ReplaceOnClose), WaveFileStatus::Done);
    EXPECT_FALSE(writer.IsOpen());
    EXPECT_EQ(sink_.Texts(), Texts{"ファイルの作成に失敗しました。 [" + path_ + ": a FIFO, not a regular file]"});
    struct stat info {};
    ASSERT_EQ(lstat(path_.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

// A child process writes a replacement and is killed in the middle of it, or
// runs out of room (a file size limit): the old file stays whole either way.
TEST_F(WaveFileWriterTest, AKilledOrFailedReplacementLeavesTheOldFileWhole)
{
    const Bytes old = {9, 8, 7, 6};
    // Two rounds: one killed by SIGKILL after five writes of 1000 bytes, one under a file size
    // limit.
    for (const bool killed : {true, false}) {
        testing::WriteBytes(path_, old);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // With SIGXFSZ ignored, a write past the limit returns an error instead of ending the
            // process, so the writer sees the failure.
            signal(SIGXFSZ, SIG_IGN);
            // 4096 bytes cannot hold the 10 × 1000 sample bytes, so the replacement can never be
            // finished.
            const rlimit limit{4096, 4096};
            if (!killed) setrlimit(RLIMIT_FSIZE, &limit);
            RecordingMessageSink sink;
            WaveFileWriter writer(sink);
            // Exit code 3 marks a failed Open, apart from a failed Close (1). _exit ends the child
            // without running the exit handlers copied from the test process.
            if (writer.Open(path_, 44100, 16, 1, WaveWriteMode::ReplaceOnClose) != WaveFileStatus::Done) _exit(3);
            const Bytes samples(1000, 0x55);
            for (int i = 0; i < 10; ++i) {
                if (writer.Write(samples.data(), samples.size()) != WaveWriteResult::Appended) break;
                if (killed && i == 4) raise(SIGKILL);
            }
            _exit(writer.Close() == WaveFileStatus::Done ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        if (killed) {
            EXPECT_TRUE(WIFSIGNALED(status));
        } else {
            ASSERT_TRUE(WIFEXITED(status));
            // The failure must show at Close: the child exits 1, not 0 or 3.
            EXPECT_EQ(WEXITSTATUS(status), 1);
        }
        // Either way the target keeps its old four bytes.
        EXPECT_EQ(ReadBytes(path_), old) << killed;
        // A kill leaves its temporary file behind, a failure does not.
        EXPECT_EQ(FolderNames(dir_).size(), killed ? 2u : 1u);
        // Leftovers are removed so that the next round starts with track.wav alone.
        for (const std::string& name : FolderNames(dir_))
            if (name != "track.wav") std::filesystem::remove(dir_.File(name));
    }
}

}  // namespace
}  // namespace harkwell
