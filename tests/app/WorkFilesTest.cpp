/*
 * Checks WorkFiles, the keeper of the work folder's setup.ini and line.dat. Its constructor reads
 * the settings into the given SetupData and reports a line.dat it cannot open. RestoreLastWork
 * reopens the last tune into a TuneWork, writes any failure to a log stream and returns the area
 * lists, or nothing when none can be given. SaveAtClose then writes both files back, and Finish
 * ends a run in the record tests. The tests cover a missing or refused tune, a damaged line.dat
 * that is copied aside, the work/last-tune record that names a tune setup.ini cannot hold, and a
 * line.dat that is never overwritten because it could not be read.
 */
#include "app/WorkFiles.h"

#include "transcription/TranscriptionFile.h"

#include "fakes/FilePermissionsHold.h"
#include "fakes/RecordingMessageSink.h"
#include "fakes/TempDir.h"
#include "fakes/WavBuilder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <sstream>

namespace harkwell {
namespace {

using testing::RecordingMessageSink;
using testing::TempDir;
using testing::WavBuilder;

class WorkFilesTest : public ::testing::Test {
protected:
    // The files an earlier run left: setup.ini naming `tunePath`, and line.dat
    // with one area in the tune's list.
    void LeaveEarlierRun(const std::string& tunePath)
    {
        SetupData earlier;
        earlier.tunePath = tunePath;
        earlier.playSpeed = 0.75;
        // Serialize gives the setup.ini record as bytes; playSpeed 0.75 marks it as coming from
        // the earlier run.
        const SetupData::Bytes record = earlier.Serialize();
        testing::WriteBytes(dir.File("setup.ini"), {record.begin(), record.end()});
        AreaLists lists;
        // One area in list 0, from 100 to 5000 with colour 0x7F7FFF and the name "verse"; lists 1
        // and 2 stay empty.
        ASSERT_TRUE(lists[0].Add(100, 5000, 0x7F7FFF, "verse"));
        ASSERT_TRUE(SaveAreaFile(messages, dir.File("line.dat"), {&lists[0], &lists[1], &lists[2]}));
    }

    std::string WriteTune(const std::string& name)
    {
        const std::string path = dir.File(name);
        // Mono, 44100 Hz, 16-bit: 8000 samples of value 1000 make a tune of 8000 frames.
        testing::WriteBytes(path, WavBuilder().Riff().Format(1, 44100, 16)
                                      .Chunk("data", WavBuilder::Samples16(std::vector<std::int16_t>(8000, 1000)))
                                      .Build());
        return path;
    }

    RecordingMessageSink messages;
    TempDir dir;
    SetupData setup;
    // No let-go callback is needed here, because nothing reads the samples in place.
    TuneWork tune{messages, nullptr};
    // Collects the text RestoreLastWork writes when the last tune does not come back.
    std::ostringstream log;
};

TEST_F(WorkFilesTest, TheLastTuneComesBackWithItsAreasAndSettings)
{
    const std::string path = WriteTune("tune.wav");
    LeaveEarlierRun(path);
    // The constructor already reads setup.ini, so playSpeed is 0.75 before RestoreLastWork is
    // called.
    WorkFiles files(dir.Path().string(), setup, messages);
    EXPECT_EQ(setup.playSpeed, 0.75);

    const std::optional<AreaLists> lists = files.RestoreLastWork(tune, log);
    ASSERT_TRUE(lists.has_value());
    ASSERT_EQ((*lists)[0].size(), 1u);
    EXPECT_EQ((*lists)[0][0].name, "verse");
    EXPECT_EQ(tune.Frames(), 8000u);
    // A tune that comes back writes nothing to the log and sends no message.
    EXPECT_EQ(log.str(), "");
    EXPECT_TRUE(messages.messages.empty());
}

// A tune that is gone or refused at start-up keeps its areas on disk: the next
// run, with the tune back, finds them.
TEST_F(WorkFilesTest, ATuneMissingOrRefusedAtStartUpSaysWhyAndKeepsItsAreas)
{
    // One row per failure: a missing file gives the system's reason and no area lists, while a
    // file that exists but is refused by the reader still lets the areas be read.
    const struct {
        const char* name;
        bool exists;
        const char* cause;
        bool areasRead;
    } cases[] = {
        {"gone.wav", false, "No such file or directory", false},
        {"broken.wav", true, "not a sound file it could read", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File(c.name);
        // A 12-byte RIFF header whose form type is "AVI ", which the sound reader refuses.
        if (c.exists) testing::WriteBytes(path, {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'A', 'V', 'I', ' '});
        LeaveEarlierRun(path);
        // A snapshot of line.dat, compared after the close to show that it was not rewritten.
        const std::vector<std::uint8_t> areasBefore = testing::ReadBytes(dir.File("line.dat"));
        SetupData runSetup;
        TuneWork runTune{messages, nullptr};
        std::ostringstream runLog;
        {
            WorkFiles files(dir.Path().string(), runSetup, messages);
            EXPECT_EQ(files.RestoreLastWork(runTune, runLog).has_value(), c.areasRead);
            EXPECT_FALSE(runTune.Loaded());
            // Each log line starts with this prefix and names both the file and the cause.
            EXPECT_NE(runLog.str().find("harkwell: the last tune was not loaded: "), std::string::npos) << runLog.str();
            EXPECT_NE(runLog.str().find(c.name), std::string::npos) << runLog.str();
            EXPECT_NE(runLog.str().find(c.cause), std::string::npos) << runLog.str();
            const WaveformAreas none;
            // Three empty lists are saved while no tune is loaded; line.dat keeps its old bytes,
            // so the areas survive for the next run.
            files.SaveAtClose(runTune, {&none, &none, &none});
        }
        EXPECT_EQ(testing::ReadBytes(dir.File("line.dat")), areasBefore);
        SetupData saved;
        const std::vector<std::uint8_t> record = testing::ReadBytes(dir.File("setup.ini"));
        EXPECT_TRUE(SetupData::Parse(record, saved));
        // setup.ini still names the tune that failed.
        EXPECT_EQ(saved.tunePath, path) << "the next run looks for the same tune";
    }
}

TEST_F(WorkFilesTest, AFirstRunLeavesBothFilesAndARunWithATuneSavesItsAreas)
{
    WaveformAreas kept;
    ASSERT_TRUE(kept.Add(10, 4000, 0x9F9F9F, "chorus"));
    const WaveformAreas none;
    {
        WorkFiles files(dir.Path().string(), setup, messages);
        // With no setup.ini there is no tune to restore and no lists are returned.
        EXPECT_FALSE(files.RestoreLastWork(tune, log).has_value());
        // Even a run with no tune and empty lists writes both files.
        files.SaveAtClose(tune, {&none, &none, &none});
    }
    EXPECT_TRUE(std::filesystem::exists(dir.File("line.dat")));
    EXPECT_TRUE(std::filesystem::exists(dir.File("setup.ini")));
    EXPECT_EQ(log.str(), "") << "no tune was named";

    {
        WorkFiles files(dir.Path().string(), setup, messages);
        // A tune opened in this run lets SaveAtClose replace line.dat with this run's lists.
        ASSERT_TRUE(tune.OpenNew(WriteTune("new.wav"), setup));
        files.SaveAtClose(tune, {&kept, &none, &none});
    }
    const AreaLists read = LoadAreaFile(messages, dir.File("line.dat"));
    ASSERT_EQ(read[0].size(), 1u);
    EXPECT_EQ(read[0][0].name, "chorus");
    EXPECT_TRUE(messages.messages.empty());
}

// A line.dat that could be read only in part is copied aside before the end
// writes over it; the user is told once what was kept and where the copy is.
TEST_F(WorkFilesTest, ADamagedLineDatIsCopiedAsideBeforeItIsWrittenOver)
{
    const std::string tunePath = WriteTune("tune.wav");
    AreaLists many;
    // 100 areas, each from i to i + 10.
    for (std::uint32_t i = 0; i < 100; ++i) ASSERT_TRUE(many[0].Add(i, i + 10, 0x7F7FFF, "a"));
    std::vector<std::uint8_t> thousand = SerializeAreaLists({&many[0], &many[1], &many[2]});
    // The first two bytes hold list 0's area count in little-endian order: 0xE8 + 0x03 * 256 =
    // 1000.
    thousand[0] = 0xE8;  // 1000 areas in list 0: the 100 written, the rest cut off
    thousand[1] = 0x03;
    std::vector<std::uint8_t> noise(5000);
    // A fixed seed makes the noise the same on every run.
    std::mt19937 random(7);
    for (auto& byte : noise) byte = static_cast<std::uint8_t>(random());
    std::vector<std::uint8_t> truncated = SerializeAreaLists({&many[0], &many[1], &many[2]});
    truncated.resize(1000);
    std::vector<std::uint8_t> huge = SerializeAreaLists({&many[0], &many[1], &many[2]});
    // Zero-padded to 1 << 20 = 1048576 bytes.
    huge.resize(1 << 20, 0);
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
    } cases[] = {{"1000 areas", thousand}, {"random bytes", noise}, {"truncated", truncated}, {"1 MB", huge}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Leftovers from the previous case are removed, so that exactly one copy can be counted
        // below.
        std::filesystem::remove_all(dir.Path() / "work");
        for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
            if (entry.path().filename().string().starts_with("line.dat.broken-")) std::filesystem::remove(entry.path());
        LeaveEarlierRun(tunePath);
        testing::WriteBytes(dir.File("line.dat"), c.bytes);
        RecordingMessageSink told;
        SetupData runSetup;
        TuneWork runTune{told, nullptr};
        std::optional<AreaLists> lists;
        {
            WorkFiles files(dir.Path().string(), runSetup, told);
            lists = files.RestoreLastWork(runTune, log);
            // Even a damaged file yields lists, holding whatever could be kept.
            ASSERT_TRUE(lists.has_value());
            files.SaveAtClose(runTune, {&(*lists)[0], &(*lists)[1], &(*lists)[2]});
        }
        std::vector<std::string> copies;
        for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
            if (entry.path().filename().string().starts_with("line.dat.broken-")) copies.push_back(entry.path().string());
        // One copy named "line.dat.broken-" plus a suffix, holding the damaged bytes unchanged.
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_EQ(testing::ReadBytes(copies[0]), c.bytes);
        const std::string message = told.Texts().back();
        // The last message gives the number of areas kept, followed by " areas were kept", and the
        // path of the copy.
        EXPECT_NE(message.find(std::to_string(AreaCount(*lists)) + " areas were kept"), std::string::npos) << message;
        EXPECT_NE(message.find(copies[0]), std::string::npos) << message;
        // What was kept is what the end wrote.
        AreaLists saved;
        EXPECT_TRUE(ParseAreaLists(testing::ReadBytes(dir.File("line.dat")), saved));
        EXPECT_EQ(AreaCount(saved), AreaCount(*lists));
    }
}

// setup.ini holds no path of 260 bytes or more: the record in the work
// folder names the last tune's work file, which holds the path whole.
TEST_F(WorkFilesTest, TheRecordBringsBackTheTuneSetupIniCouldNotName)
{
    const std::string tunePath = WriteTune("tune.wav");
    // A work file inside the work subfolder, named after the tune.
    const std::string workFile = dir.File("work/tune.wav.0123456789abcdef.json");
    TuneWorkFile kept;
    kept.path = workFile;
    kept.work.tunePath = tunePath;
    // The work file holds the tune's whole path.
    ASSERT_TRUE(SaveTuneWork(kept, messages));
    {
        WorkFiles files(dir.Path().string(), setup, messages);
        ASSERT_TRUE(tune.OpenNew(tunePath, setup));
        setup.tunePath.clear();  // as for a path too long for it
        // Naming the work file makes SaveAtClose write work/last-tune holding that file's name
        // relative to the work folder, followed by a newline.
        files.NameLastTuneWork(workFile);
        const WaveformAreas none;
        files.SaveAtClose(tune, {&none, &none, &none});
    }
    const std::vector<std::uint8_t> record = testing::ReadBytes(dir.File("work/last-tune"));
    EXPECT_EQ(std::string(record.begin(), record.end()), "tune.wav.0123456789abcdef.json\n");

    // A valid record brings the tune back silently, and no record gives no tune and no log. A
    // record pointing outside the work folder names no work file, and a record naming a missing
    // file logs its full path.
    const struct {
        const char* record;  // null: no record
        const char* logged;  // what stderr says; empty when the tune comes back
    } cases[] = {
        {"tune.wav.0123456789abcdef.json\n", ""},
        {nullptr, ""},
        {"../setup.ini", "it names no work file"},
        {"gone.json", "the last tune was not found: " "WORK/gone.json"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.record == nullptr ? "none" : c.record);
        std::filesystem::remove(dir.File("work/last-tune"));
        if (c.record != nullptr) {
            const std::string text = c.record;
            testing::WriteBytes(dir.File("work/last-tune"), {text.begin(), text.end()});
        }
        SetupData runSetup;
        TuneWork runTune{messages, nullptr};
        std::ostringstream runLog;
        WorkFiles files(dir.Path().string(), runSetup, messages);
        (void)files.RestoreLastWork(runTune, runLog);
        std::string logged = c.logged;
        // The WORK placeholder becomes the real work folder path before matching.
        if (const auto at = logged.find("WORK"); at != std::string::npos) logged.replace(at, 4, dir.File("work"));
        // The tune comes back only when a record exists and nothing was logged.
        EXPECT_EQ(runTune.Loaded(), c.record != nullptr && logged.empty());
        if (runTune.Loaded()) {
            EXPECT_EQ(runTune.Path(), tunePath);
        }
        if (logged.empty()) {
            EXPECT_EQ(runLog.str(), "");
        } else {
            EXPECT_NE(runLog.str().find(logged), std::string::npos) << runLog.str();
        }
        // Each case ends its WorkFiles run with Finish.
        files.Finish();
    }

    // A tune of no work file removes the record: it would name another tune.
    testing::WriteBytes(dir.File("work/last-tune"), {'x'});
    {
        WorkFiles files(dir.Path().string(), setup, messages);
        // This tune was opened without naming a work file, so SaveAtClose deletes the old record.
        ASSERT_TRUE(tune.OpenNew(tunePath, setup));
        const WaveformAreas none;
        files.SaveAtClose(tune, {&none, &none, &none});
    }
    EXPECT_FALSE(std::filesystem::exists(dir.File("work/last-tune")));
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(WorkFilesTest, ALineDatThatCannotBeReadIsNamedAndNeverWrittenOver)
{
    LeaveEarlierRun(WriteTune("tune.wav"));
    const std::vector<std::uint8_t> before = testing::ReadBytes(dir.File("line.dat"));
    // Removing every permission makes the constructor's read of line.dat fail.
    std::filesystem::permissions(dir.File("line.dat"), std::filesystem::perms::none);
    WaveformAreas other;
    ASSERT_TRUE(other.Add(1, 2, 0x9F9F9F, "other"));
    {
        testing::FilePermissionsHold permissionsHold;
        WorkFiles files(dir.Path().string(), setup, messages);
        ASSERT_EQ(messages.Texts().size(), 1u);
        // The constructor reports once, and the message names the path and the reason and says
        // that the file stays unwritten for this run.
        EXPECT_EQ(messages.Texts()[0], "GENE01000007 Cant open file! [" + dir.File("line.dat") +
                                           ": Permission denied; the file is left as it is and is not written in this run]");
        // Even with a tune of this run, whose areas would replace the file's.
        ASSERT_TRUE(tune.OpenNew(WriteTune("new.wav"), setup));
        files.SaveAtClose(tune, {&other, &other, &other});
    }
    // Read permission is given back so the test can compare the bytes.
    std::filesystem::permissions(dir.File("line.dat"), std::filesystem::perms::owner_read);
    EXPECT_EQ(testing::ReadBytes(dir.File("line.dat")), before);
    // SaveAtClose adds no further message.
    EXPECT_EQ(messages.Texts().size(), 1u);
}

}  // namespace
}  // namespace harkwell
