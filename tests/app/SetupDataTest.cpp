/*
 * Tests SetupData's fixed 4376-byte record and SetupFile, which fills a caller's SetupData when
 * constructed and writes the record back when destroyed, reporting trouble to a message sink. The
 * helpers read and poke little-endian fields at byte offsets, so each test can spoil one field in
 * place. From the offsets used here, the record holds four 256-entry arrays of 4 bytes at 0, 1024,
 * 2048 and 3072, then the separator count at 4096, the instrument at 4100, a 260-byte path at
 * 4104, the harmonics flag at 4364 and the play speed as a double at 4368.
 */
#include "app/SetupData.h"
#include "app/SetupFile.h"

#include "fakes/FilePermissionsHold.h"
#include "fakes/FifoTrap.h"
#include "fakes/RecordingMessageSink.h"
#include "fakes/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>

namespace harkwell {
namespace {

using testing::RecordingMessageSink;
using testing::TempDir;
using Bytes = std::vector<std::uint8_t>;

std::uint32_t Read32(const std::uint8_t* at)
{
    // Lowest byte first: bytes 0x22 0x56 0x00 0x00 give 0x5622, which is 22050.
    return std::uint32_t{at[0]} | std::uint32_t{at[1]} << 8 | std::uint32_t{at[2]} << 16 | std::uint32_t{at[3]} << 24;
}

void Write32(Bytes& bytes, std::size_t at, std::uint32_t value)
{
    // Stores the low byte first, the mirror of Read32.
    for (int i = 0; i < 4; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
}

void WriteDouble(Bytes& bytes, std::size_t at, double value)
{
    std::uint64_t raw = 0;
    // memcpy takes the double's bit pattern without breaking aliasing rules; the low half goes at
    // `at` and the high half at `at + 4`.
    std::memcpy(&raw, &value, 8);
    Write32(bytes, at, static_cast<std::uint32_t>(raw));
    Write32(bytes, at + 4, static_cast<std::uint32_t>(raw >> 32));
}

// Copies into a vector so the bytes can be edited and compared with ==.
Bytes Serialized(const SetupData& setup)
{
    const auto bytes = setup.Serialize();
    return {bytes.begin(), bytes.end()};
}

TEST(SetupData, DefaultsLieAtTheirOffsets)
{
    const auto bytes = SetupData().Serialize();
    // 4368 for the fields before the speed plus 8 for the double.
    ASSERT_EQ(bytes.size(), 4376u);
    EXPECT_EQ(Read32(&bytes[0]), 0u);
    EXPECT_EQ(Read32(&bytes[1024]), 0u);
    EXPECT_EQ(Read32(&bytes[2048]), 22050u);
    EXPECT_EQ(Read32(&bytes[2052]), 0u);
    EXPECT_EQ(Read32(&bytes[4096]), 1u);
    EXPECT_EQ(Read32(&bytes[4100]), 0u);
    EXPECT_EQ(bytes[4104], 0);
    EXPECT_EQ(Read32(&bytes[4364]), 1u);
    EXPECT_EQ(Read32(&bytes[4368]), 0u);
    // 1.0 is 0x3FF0000000000000, so only the high half at 4372 is non-zero.
    EXPECT_EQ(Read32(&bytes[4372]), 0x3FF00000u);  // 1.0
}

TEST(SetupData, RoundTripsEveryField)
{
    SetupData setup;
    // Inserting a separator takes the count from 1 to 2, which the check below confirms after
    // parsing.
    setup.separators.InsertSeparator(88200);
    setup.separators.ChangeBaseNote(1, 2);
    setup.separators.timeSignature[1] = 1;
    setup.instrument = 40;
    setup.tunePath = "/home/me/曲/tune.wav";
    setup.includeHarmonics = 0;
    setup.playSpeed = 0.75;
    SetupData read;
    const Bytes bytes = Serialized(setup);
    // Parsing and serializing again must reproduce every byte, including the UTF-8 bytes of a
    // non-ASCII path.
    EXPECT_TRUE(SetupData::Parse(bytes, read));
    EXPECT_EQ(Serialized(read), bytes);
    EXPECT_EQ(read.tunePath, setup.tunePath);
    EXPECT_EQ(read.separators.separatorCount, 2);
    EXPECT_EQ(read.playSpeed, 0.75);
}

TEST(SetupData, FieldsThatCannotBeRightTakeTheirDefaults)
{
    struct Case {
        const char* name;
        std::function<void(Bytes&)> spoil;
        std::function<void(const SetupData&)> check;
    };
    // Each case spoils one field at its offset. Parse must then report failure while that field
    // still takes its default: a count outside 1 to 256, base note 4, a negative time signature,
    // base length 0, a first start other than 0, a path with no terminator in its 260 bytes, a
    // speed that is NaN, negative or infinite, instrument 200, or harmonics 7.
    const Case cases[] = {
        {"separator count 0", [](Bytes& b) { Write32(b, 4096, 0); },
         [](const SetupData& s) { EXPECT_EQ(s.separators.separatorCount, 1); }},
        {"separator count 257", [](Bytes& b) { Write32(b, 4096, 257); },
         [](const SetupData& s) { EXPECT_EQ(s.separators.separatorCount, 1); }},
        {"base note 4", [](Bytes& b) { Write32(b, 0, 4); }, [](const SetupData& s) { EXPECT_EQ(s.separators.baseNote[0], 0); }},
        {"time signature -1", [](Bytes& b) { Write32(b, 1024, 0xFFFFFFFF); },
         [](const SetupData& s) { EXPECT_EQ(s.separators.timeSignature[0], 0); }},
        {"base length 0", [](Bytes& b) { Write32(b, 2048, 0); },
         [](const SetupData& s) { EXPECT_EQ(s.separators.baseLength[0], 22050); }},
        {"first start not 0", [](Bytes& b) { Write32(b, 3072, 5); },
         [](const SetupData& s) { EXPECT_EQ(s.separators.start[0], 0); }},
        {"path without terminator", [](Bytes& b) { std::fill(b.begin() + 4104, b.begin() + 4364, 'a'); },
         [](const SetupData& s) { EXPECT_EQ(s.tunePath, ""); }},
        {"speed NaN", [](Bytes& b) { WriteDouble(b, 4368, std::numeric_limits<double>::quiet_NaN()); },
         [](const SetupData& s) { EXPECT_EQ(s.playSpeed, 1.0); }},
        {"speed -2", [](Bytes& b) { WriteDouble(b, 4368, -2.0); }, [](const SetupData& s) { EXPECT_EQ(s.playSpeed, 1.0); }},
        {"speed infinite", [](Bytes& b) { WriteDouble(b, 4368, std::numeric_limits<double>::infinity()); },
         [](const SetupData& s) { EXPECT_EQ(s.playSpeed, 1.0); }},
        {"instrument 200", [](Bytes& b) { Write32(b, 4100, 200); }, [](const SetupData& s) { EXPECT_EQ(s.instrument, 0); }},
        {"harmonics 7", [](Bytes& b) { Write32(b, 4364, 7); }, [](const SetupData& s) { EXPECT_EQ(s.includeHarmonics, 1); }},
    };
    // A non-default path and speed in the good record show that a fallback differs from what was
    // written.
    SetupData good;
    good.tunePath = "/music/tune.wav";
    good.playSpeed = 1.5;
    for (const auto& c : cases) {
        Bytes bytes = Serialized(good);
        c.spoil(bytes);
        SetupData read;
        EXPECT_FALSE(SetupData::Parse(bytes, read)) << c.name;
        c.check(read);
    }
}

TEST(SetupFile, StartsFromTheDefaultsAndWritesTheRecordWhenDone)
{
    TempDir dir;
    const std::string path = WorkFilePath(dir.Path().string(), "setup.ini");
    RecordingMessageSink sink;
    {
        SetupData setup;
        setup.playSpeed = 3.0;
        SetupFile file(path, setup, sink);
        // With no file present, the constructor resets the caller's record to the defaults,
        // discarding the 3.0 set before.
        EXPECT_EQ(setup.playSpeed, 1.0);
        EXPECT_EQ(setup.separators.separatorCount, 1);
        setup.tunePath = "/music/a.wav";
    }
    EXPECT_TRUE(sink.messages.empty());
    const Bytes written = testing::ReadBytes(path);
    ASSERT_EQ(written.size(), 4376u);

    SetupData again;
    SetupFile file(path, again, sink);
    EXPECT_EQ(again.tunePath, "/music/a.wav");
    EXPECT_TRUE(sink.messages.empty());
}

// The copies of damaged work files that KeepBrokenCopy left beside `path`.
std::vector<std::string> BrokenCopies(const std::string& path)
{
    std::vector<std::string> copies;
    const std::filesystem::path file(path);
    // Keeps entries in the file's own folder whose names begin with the file name followed by
    // ".broken-".
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path()))
        if (entry.path().filename().string().starts_with(file.filename().string() + ".broken-"))
            copies.push_back(entry.path().string());
    return copies;
}

TEST(SetupFile, AShortFileIsReportedAndFillsOnlyTheStart)
{
    TempDir dir;
    const std::string path = dir.File("setup.ini");
    SetupData original;
    original.separators.baseLength[0] = 30000;
    original.playSpeed = 0.5;
    Bytes bytes = Serialized(original);
    // 3000 bytes cover the first base length at 2048 but stop before the speed at 4368, so only
    // the former survives the read.
    bytes.resize(3000);
    testing::WriteBytes(path, bytes);

    RecordingMessageSink sink;
    SetupData setup;
    {
        SetupFile file(path, setup, sink);
        ASSERT_EQ(sink.Texts().size(), 2u);
        EXPECT_EQ(sink.Texts()[0], "GENE0100000A data size is too large!");
        EXPECT_EQ(setup.separators.baseLength[0], 30000);
        EXPECT_EQ(setup.playSpeed, 1.0);
    }
    // The destructor writes the whole record back over the short file.
    EXPECT_EQ(testing::ReadBytes(path).size(), 4376u) << "written whole at the end";
}

// A file read only in part is kept aside, once, before the end writes over it.
TEST(SetupFile, ADamagedFileIsCopiedAsideAndTheUserToldWhatWasKept)
{
    SetupData original;
    original.playSpeed = 0.5;
    const Bytes whole = Serialized(original);
    Bytes longer = whole;
    longer.push_back(7);
    Bytes badCount = whole;
    // The count's top byte in little-endian order: a count of 1 becomes 0x7F000001.
    badCount[4099] = 0x7F;  // a separator count far out of range
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {{"short", Bytes(whole.begin(), whole.begin() + 100)}, {"long", longer}, {"bad count", badCount}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.File("setup.ini");
        testing::WriteBytes(path, c.bytes);
        RecordingMessageSink sink;
        {
            SetupData setup;
            SetupFile file(path, setup, sink);
        }
        const std::vector<std::string> copies = BrokenCopies(path);
        ASSERT_EQ(copies.size(), 1u);
        // Exactly one copy, holding the bytes as they were before the end of the run rewrote the
        // file; the last message names that copy.
        EXPECT_EQ(testing::ReadBytes(copies[0]), c.bytes);
        const std::string told = sink.Texts().back();
        EXPECT_NE(told.find("could be read only in part"), std::string::npos) << told;
        EXPECT_NE(told.find(copies[0]), std::string::npos) << told;
        EXPECT_EQ(testing::ReadBytes(path).size(), 4376u);
    }
}

TEST(SetupFile, AFileThatCannotBeReadIsNamedAndNeverWrittenOver)
{
    TempDir dir;
    const std::string path = dir.File("setup.ini");
    SetupData original;
    original.playSpeed = 0.5;
    const Bytes bytes = Serialized(original);
    testing::WriteBytes(path, bytes);
    // Taking every permission away makes opening for reading fail.
    std::filesystem::permissions(path, std::filesystem::perms::none);
    RecordingMessageSink sink;
    {
        testing::FilePermissionsHold permissionsHold;
        SetupData setup;
        SetupFile file(path, setup, sink);
        EXPECT_EQ(setup.playSpeed, 1.0);
        // Changing the speed means any write at the end would alter the file, so unchanged bytes
        // show nothing was written.
        setup.playSpeed = 2.0;
    }
    ASSERT_EQ(sink.Texts().size(), 1u);
    EXPECT_EQ(sink.Texts()[0], "GENE01000007 Cant open file! [" + path +
                                   ": Permission denied; the file is left as it is and is not written in this run]");
    // Read permission is restored only so the test can compare the contents.
    std::filesystem::permissions(path, std::filesystem::perms::owner_read);
    EXPECT_EQ(testing::ReadBytes(path), bytes);
    EXPECT_TRUE(BrokenCopies(path).empty());
}

TEST(SetupFile, AFifoIsNamedNeverOpenedAndNeverReplaced)
{
    TempDir dir;
    testing::FifoTrap fifo(dir.File("setup.ini"));
    RecordingMessageSink sink;
    {
        SetupData setup;
        SetupFile file(fifo.Path(), setup, sink);
        EXPECT_EQ(setup.playSpeed, 1.0);
    }
    const std::string refused = "GENE01000007 Cant open file! [" + fifo.Path() + ": a FIFO, not a regular file]";
    // The same refusal appears twice, the record still takes its defaults, and the trap shows the
    // FIFO was never opened.
    EXPECT_EQ(sink.Texts(), (std::vector<std::string>{refused, refused}));
    EXPECT_FALSE(fifo.Sprung());
}

TEST(WorkFilePath, AddsOneSeparator)
{
    // Joins with exactly one '/': none is added after a trailing one, so the root gives
    // "/setup.ini".
    EXPECT_EQ(WorkFilePath("/", "setup.ini"), "/setup.ini");
    EXPECT_EQ(WorkFilePath("/home/me/work", "setup.ini"), "/home/me/work/setup.ini");
    EXPECT_EQ(WorkFilePath("/home/me/work/", "line.dat"), "/home/me/work/line.dat");
}

}  // namespace
}  // namespace harkwell
