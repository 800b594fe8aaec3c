/*
 * Checks the file and memory helpers against real files in a temporary folder. Reads go through
 * ReadFileUpTo and ReadFileExact, writes through WriteWholeFile, which replaces a file through a
 * temporary beside it and clears its own stale temporaries. Each case records messages in a sink
 * and compares their exact texts, kinds and causes, so the wording of the reported errors is part
 * of what is tested. Other cases cover the path tests, the special-folder lookup and the
 * allocation of zeroed or shrinking byte blocks.
 */
#include "common/ByteBlock.h"
#include "common/Files.h"

#include "fakes/FifoTrap.h"
#include "fakes/RecordingMessageSink.h"
#include "fakes/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>

#include <algorithm>
#include <limits>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace harkwell {
namespace {

using testing::FifoTrap;
using testing::ReadBytes;
using testing::RecordingMessageSink;
using testing::TempDir;
using testing::WriteBytes;

// Fixed message texts compared verbatim; the causes are appended after them in brackets.
const std::string kCantOpen = "GENE01000007 Cant open file!";
const std::string kTooLarge = "GENE0100000A data size is too large!";

TEST(ReadFileUpTo, ReportsAFullWorkBufferAsTooLargeButStillSucceeds)
{
    TempDir dir;
    struct Case {
        std::size_t fileSize, maximum;
        bool reported;
    };
    // The report follows from filling a buffer of exactly kWorkBufferSize: a larger file into a
    // smaller buffer is cut short silently.
    const Case cases[] = {
        {kWorkBufferSize, kWorkBufferSize, true},
        {kWorkBufferSize + 10, kWorkBufferSize, true},
        {kWorkBufferSize - 1, kWorkBufferSize, false},
        {kWorkBufferSize + 10, kWorkBufferSize - 1, false},
        {2000, 1000, false},
    };
    for (const auto& c : cases) {
        const std::string path = dir.File("work.dat");
        std::vector<std::uint8_t> content(c.fileSize);
        // i * 7 wraps modulo 256, giving bytes that differ from their neighbours so a misplaced
        // copy shows.
        for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<std::uint8_t>(i * 7);
        WriteBytes(path, content);
        std::vector<std::uint8_t> buffer(c.maximum);
        // count starts at 1 so the check proves ReadFileUpTo overwrites it.
        std::size_t count = 1;
        RecordingMessageSink sink;
        EXPECT_TRUE(ReadFileUpTo(sink, path, buffer, count));
        const std::size_t expected = std::min(c.fileSize, c.maximum);
        ASSERT_EQ(count, expected);
        // Only the first min(fileSize, maximum) bytes are compared; e.g. 2000 bytes into 1000
        // compares 1000.
        EXPECT_TRUE(std::equal(buffer.begin(), buffer.begin() + static_cast<long>(expected), content.begin()));
        EXPECT_EQ(sink.Texts(), c.reported ? std::vector<std::string>{kTooLarge} : std::vector<std::string>{})
            << c.fileSize << " into " << c.maximum;
    }
}

TEST(ReadFileUpTo, ShowsThePathThenCantOpenWithTheCauseAndNeverOpensAFifo)
{
    TempDir dir;
    // The FIFO records being opened, so Sprung shows whether the read touched it; opening it for
    // reading could block.
    FifoTrap fifo(dir.File("fifo.dat"));
    const struct {
        std::string path, cause;
    } cases[] = {
        {dir.File("missing.dat"), "No such file or directory"},
        {dir.Path().string(), "a folder, not a regular file"},
        {fifo.Path(), "a FIFO, not a regular file"},
        {"/dev/null", "a device, not a regular file"},
    };
    for (const auto& c : cases) {
        std::vector<std::uint8_t> buffer(16);
        // count starts at 5 so the check proves a failure resets it to 0.
        std::size_t count = 5;
        RecordingMessageSink sink;
        EXPECT_FALSE(ReadFileUpTo(sink, c.path, buffer, count)) << c.path;
        EXPECT_EQ(count, 0u);
        ASSERT_EQ(sink.messages.size(), 2u);
        EXPECT_EQ(sink.messages[0].text, c.path);
        EXPECT_EQ(sink.messages[0].kind, MessageKind::Plain);
        // The cause names the path and either the system error text or the kind of non-regular
        // file.
        EXPECT_EQ(sink.messages[1].text, kCantOpen + " [" + c.path + ": " + c.cause + "]");
        EXPECT_EQ(sink.messages[1].kind, MessageKind::SystemModal);
    }
    EXPECT_FALSE(fifo.Sprung());
}

TEST(ReadFileExact, ReportsAShortFileButSucceedsAndRefusesAMissingOne)
{
    TempDir dir;
    WriteBytes(dir.File("short.dat"), {1, 2, 3});
    std::vector<std::uint8_t> buffer(4, 0);
    RecordingMessageSink sink;
    // A short file still succeeds: three bytes are copied, the fourth keeps its 0, and the
    // kTooLarge text is reported.
    EXPECT_TRUE(ReadFileExact(sink, dir.File("short.dat"), buffer));
    EXPECT_EQ(buffer, (std::vector<std::uint8_t>{1, 2, 3, 0}));
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{kTooLarge});

    RecordingMessageSink exactSink;
    std::vector<std::uint8_t> exact(3);
    EXPECT_TRUE(ReadFileExact(exactSink, dir.File("short.dat"), exact));
    EXPECT_TRUE(exactSink.messages.empty());

    RecordingMessageSink missingSink;
    EXPECT_FALSE(ReadFileExact(missingSink, dir.File("none.dat"), buffer));
    // Unlike ReadFileUpTo, a missing file here gives only the cant-open message, without the plain
    // path message first.
    EXPECT_EQ(missingSink.Texts(),
              std::vector<std::string>{kCantOpen + " [" + dir.File("none.dat") + ": No such file or directory]"});
}

TEST(WriteWholeFile, ReplacesTheFileWholeAndKeepsItsPermissions)
{
    TempDir dir;
    const std::string path = dir.File("setup.ini");
    WriteBytes(path, std::vector<std::uint8_t>(100, 0xEE));
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);

    RecordingMessageSink sink;
    EXPECT_TRUE(WriteWholeFile(sink, path, std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_EQ(ReadBytes(path), (std::vector<std::uint8_t>{1, 2, 3}));
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_TRUE(sink.messages.empty());

    // Nothing but the file itself is left in the folder.
    int entries = 0;
    // Counting the entries shows no temporary file was left beside the target.
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.Path())) ++entries;
    EXPECT_EQ(entries, 1);
}

TEST(WriteWholeFile, RemovesOnlyItsOwnStaleTemporariesBesideTheTarget)
{
    TempDir dir;
    // What a write killed before its rename leaves (a work file's, a ripped
    // track's), untouched for two minutes; a write of another copy of the
    // program still going on; and names that only look like them.
    const auto twoMinutesAgo = std::filesystem::file_time_type::clock::now() - std::chrono::minutes(2);
    // Stale names are a dot, "harkwell-" and six letters or digits, with or without a file name
    // between, aged two minutes.
    const std::vector<std::string> stale = {".harkwell-a1B2c3", ".harkwell-ZZZZZZ", ".rip.wav.harkwell-q1W2e3"};
    for (const std::string& name : stale) {
        WriteBytes(dir.File(name), {9});
        std::filesystem::last_write_time(dir.File(name), twoMinutesAgo);
    }
    // Each of these breaks the pattern: wrong length, no leading dot, an extra dot, an underscore,
    // or no marker at all.
    const std::vector<std::string> others = {".harkwell-abc", ".harkwell-abcdefg", "x.harkwell-abcdef",
                                             "..harkwell-abcdef", ".harkwell-ab_def", ".setup.ini.harkwell-abcde",
                                             "setup.ini"};
    for (const std::string& name : others) {
        WriteBytes(dir.File(name), {7});
        std::filesystem::last_write_time(dir.File(name), twoMinutesAgo);
    }
    // Left at its new time, so it stands for a write still going on and must survive.
    WriteBytes(dir.File(".harkwell-Fresh1"), {7});
    std::filesystem::create_directory(dir.File(".harkwell-FOLDER"));
    // A folder and a link with matching names must be kept, since only regular files are removed.
    std::filesystem::create_symlink(dir.File("setup.ini"), dir.File(".harkwell-LINKED"));

    RecordingMessageSink sink;
    EXPECT_TRUE(WriteWholeFile(sink, dir.File("line.dat"), std::vector<std::uint8_t>{1}));
    EXPECT_TRUE(sink.messages.empty());
    for (const std::string& name : stale) EXPECT_FALSE(std::filesystem::exists(dir.File(name))) << name;
    EXPECT_TRUE(std::filesystem::exists(dir.File(".harkwell-Fresh1"))) << "a write in progress keeps its file";
    for (const std::string& name : others) EXPECT_EQ(ReadBytes(dir.File(name)), std::vector<std::uint8_t>{7}) << name;
    EXPECT_TRUE(std::filesystem::is_directory(dir.File(".harkwell-FOLDER")));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.File(".harkwell-LINKED")));
    EXPECT_EQ(ReadBytes(dir.File("line.dat")), std::vector<std::uint8_t>{1});
}

TEST(WriteWholeFile, RefusesToReplaceWhatIsNotARegularFile)
{
    TempDir dir;
    const std::string path = dir.File("setup.ini");
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    RecordingMessageSink sink;
    EXPECT_FALSE(WriteWholeFile(sink, path, std::vector<std::uint8_t>{1}));
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{kCantOpen + " [" + path + ": a FIFO, not a regular file]"});
    struct stat info {};
    // lstat checks the FIFO itself, showing that nothing was written over it.
    ASSERT_EQ(lstat(path.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

TEST(WriteWholeFile, ReplacesTheFileALinkNamesAndKeepsTheLink)
{
    TempDir dir;
    WriteBytes(dir.File("real.ini"), {5, 5});
    std::filesystem::create_symlink(dir.File("real.ini"), dir.File("setup.ini"));
    RecordingMessageSink sink;
    EXPECT_TRUE(WriteWholeFile(sink, dir.File("setup.ini"), std::vector<std::uint8_t>{6}));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.File("setup.ini")));
    // The link still points at real.ini, whose content now holds the new byte.
    EXPECT_EQ(ReadBytes(dir.File("real.ini")), std::vector<std::uint8_t>{6});
}

// A disk too full for the new file (a file size limit in a child process):
// the old file stays, no temporary file is left, and the message says why.
TEST(WriteWholeFile, AFailedWriteKeepsTheOldFileAndNamesTheCause)
{
    TempDir dir;
    const std::string path = dir.File("line.dat");
    WriteBytes(path, {4, 4, 4});
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Ignoring SIGXFSZ makes an over-limit write fail with an error instead of killing the
        // child.
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        // Exit code 3 marks a failed setrlimit, which the parent's check reports as a wrong
        // status.
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(3);
        RecordingMessageSink sink;
        const bool written = WriteWholeFile(sink, path, std::vector<std::uint8_t>(100000, 1));
        const std::string expected = "GENE0100000D file size error! [" + path + ": File too large]";
        // The child reports through its exit code alone, since gtest checks inside it would not
        // reach the parent.
        _exit(!written && sink.Texts() == std::vector<std::string>{expected} ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the write failed without its cause";
    EXPECT_EQ(ReadBytes(path), (std::vector<std::uint8_t>{4, 4, 4}));
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.Path())) ++entries;
    // The single entry shows the failed write left no temporary file beside line.dat.
    EXPECT_EQ(entries, 1);
}

TEST(WriteWholeFile, RefusesAFolderThatIsNotThere)
{
    TempDir dir;
    RecordingMessageSink sink;
    EXPECT_FALSE(WriteWholeFile(sink, dir.File("no/such/line.dat"), std::vector<std::uint8_t>{1}));
    // The cause names the missing folder dir/no/such, not the file.
    EXPECT_EQ(sink.Texts(),
              std::vector<std::string>{kCantOpen + " [" + dir.File("no/such") + ": No such file or directory]"});
}

TEST(FileTests, TellFilesFoldersAndMissingPathsApart)
{
    TempDir dir;
    WriteBytes(dir.File("tune.wav"), {0});
    EXPECT_TRUE(FileExists(dir.File("tune.wav")));
    // FileExists accepts folders while CanOpenFile does not; both reject an empty path.
    EXPECT_TRUE(FileExists(dir.Path().string()));
    EXPECT_FALSE(FileExists(dir.File("none.wav")));
    EXPECT_FALSE(FileExists(""));

    EXPECT_TRUE(CanOpenFile(dir.File("tune.wav")));
    EXPECT_FALSE(CanOpenFile(dir.Path().string()));
    EXPECT_FALSE(CanOpenFile(dir.File("none.wav")));
    EXPECT_FALSE(CanOpenFile(""));
}

TEST(GetSpecialFolder, GivesOptForProgramsAndNothingForUnknownFolders)
{
    EXPECT_EQ(GetSpecialFolder(kProgramFilesFolder), "/opt");
    EXPECT_EQ(GetSpecialFolder(5), "");
    EXPECT_EQ(GetSpecialFolder(-1), "");
}

TEST(AllocZeroed, GivesZeroedBytesOrReportsMissingMemory)
{
    RecordingMessageSink sink;
    ByteBlock block = AllocZeroed(sink, 4096);
    ASSERT_TRUE(block);
    EXPECT_EQ(block.size(), 4096u);
    for (std::size_t i = 0; i < block.size(); ++i) ASSERT_EQ(block.data()[i], 0);
    EXPECT_TRUE(sink.messages.empty());

    // Half the largest size_t cannot be allocated, so the block is empty and the memory message is
    // recorded.
    ByteBlock huge = AllocZeroed(sink, std::numeric_limits<std::size_t>::max() / 2);
    EXPECT_FALSE(huge);
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{"GENE01000002 Needs more memory!"});
}

TEST(ByteBlock, ShrinksInPlaceKeepingItsBytes)
{
    ByteBlock block = ByteBlock::Allocate(1 << 20);
    ASSERT_TRUE(block);
    for (std::size_t i = 0; i < block.size(); ++i) block.data()[i] = static_cast<std::uint8_t>(i);
    block.Shrink(1000);
    EXPECT_EQ(block.size(), 1000u);
    for (std::size_t i = 0; i < 1000; ++i) ASSERT_EQ(block.data()[i], static_cast<std::uint8_t>(i));
    block.Shrink(2000);
    // Shrinking to a larger size leaves the block at 1000 bytes.
    EXPECT_EQ(block.size(), 1000u) << "a block never grows";

    ByteBlock moved = std::move(block);
    // A moved-from block tests false, so it no longer owns the bytes.
    EXPECT_FALSE(block);
    EXPECT_EQ(moved.size(), 1000u);
}

}  // namespace
}  // namespace harkwell
