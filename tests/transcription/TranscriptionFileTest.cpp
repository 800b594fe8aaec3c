/*
 * Exercises the work-file layer that stores a Transcription as JSON. It checks round trips through
 * WriteWorkFile and ReadWorkFile, and that members it does not know are kept. It checks that
 * untrusted files are refused and moved aside under a ".broken-" name, and that a save killed
 * midway still leaves a whole file. It also covers content keys for tune files, work-file naming,
 * and OpenTuneWork and SaveTuneWork finding a work again after its tune has moved.
 */
#include "transcription/TranscriptionFile.h"

#include "fakes/RecordingMessageSink.h"
#include "fakes/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace harkwell {
namespace {

using testing::RecordingMessageSink;
using testing::TempDir;
namespace fs = std::filesystem;

// Reads the whole file in binary mode, so bytes come back untranslated; a file that cannot be
// opened yields an empty string.
std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Truncates first, so the file holds exactly the given text.
void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// The files beside `path` whose names start with its own.
std::vector<std::string> SetAsideFiles(const std::string& path)
{
    std::vector<std::string> found;
    // The set-aside prefix is the file's own name plus ".broken-". The check rfind(name, 0) == 0
    // is a starts-with test.
    const std::string name = fs::path(path).filename().string() + ".broken-";
    for (const auto& entry : fs::directory_iterator(fs::path(path).parent_path()))
        if (entry.path().filename().string().rfind(name, 0) == 0) found.push_back(entry.path().string());
    return found;
}

// Fills every member with edge values: a path over 300 bytes with non-ASCII characters, four
// separators, and keys 0 and 127. Two notes end exactly on their bar's last sixteenth, and the
// areas are nested so each owner names its enclosing area's start and end.
Transcription FullWork()
{
    Transcription work;
    work.tunePath = "/music/" + std::string(300, 'x') + "/Für Elise – 第一楽章.flac";
    work.sampleRate = 48000;
    work.frames = 4'000'000;
    work.contentKey = "0123456789abcdef";
    work.speed = 0.75;
    work.instrument = 24;
    work.separators = {{0, 0, 1, 24000, {}}, {96000, 1, 0, 12000, {}}, {200000, 2, 2, 48000, {}},
                       {300000, 3, 3, 96000, {}}};
    work.bars = {{0, {{0, 4, {60, 64, 67}, {}}, {6, 10, {48}, {}}}, {}},
                 {96000, {{11, 1, {127}, {}}}, {}},
                 {300000, {{0, 12, {0}, {}}}, {}}};
    work.areas[0] = {{0, 500000, 0xFF0000, "Verse – ♪", std::nullopt, {}}};
    work.areas[1] = {{1000, 50000, 0x00FF00, std::string(200, 'n'), AreaOwner{0, 500000}, {}}};
    work.areas[2] = {{2000, 9000, 0x9F9F9F, "piece", AreaOwner{1000, 50000}, {}}};
    return work;
}

TEST(TranscriptionFile, KeepsEverythingThroughAWriteAndARead)
{
    TempDir dir;
    RecordingMessageSink sink;
    const std::string path = dir.File("tune.json");
    const Transcription work = FullWork();
    ASSERT_TRUE(WriteWorkFile(path, work, sink));
    const WorkFileRead read = ReadWorkFile(path, sink);
    EXPECT_EQ(read.state, WorkFileState::Read);
    // This relies on Transcription's equality covering every member, so any dropped or altered
    // field fails here.
    EXPECT_EQ(read.work, work);
    EXPECT_TRUE(sink.messages.empty());
    // The separators go to the windows' table and back unchanged.
    EXPECT_EQ(SeparatorsFromTable(SeparatorsToTable(work.separators)), work.separators);
}

// A program killed while it saves leaves the work file it had or the one it
// was writing, never a broken one: a child saves two works in turn and is
// killed at a different moment each round.
TEST(TranscriptionFile, AWorkFileSurvivesAKillInTheMiddleOfASave)
{
    TempDir dir;
    RecordingMessageSink sink;
    const std::string path = dir.File("tune.json");
    const Transcription small = FullWork();
    Transcription large = FullWork();
    // Some megabytes of JSON: a save takes long enough to be killed inside.
    large.bars.clear();
    for (std::uint32_t bar = 0; bar < 20000; ++bar)
        large.bars.push_back({bar * 1000, {{0, 4, {60, 64, 67}, {}}, {4, 2, {62}, {}}, {6, 2, {65, 69}, {}}}, {}});
    // The file starts out as the small work, so any round that kills before the first save still
    // leaves a valid file.
    ASSERT_TRUE(WriteWorkFile(path, small, sink));

    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        // The child writes one byte to the pipe after each completed save, and the parent counts
        // those bytes.
        int saved[2];
        ASSERT_EQ(pipe(saved), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        // The child alternates the large and small works forever. It uses _exit so the forked copy
        // skips exit handlers, and codes 2 and 3 signal a failed save or a failed pipe write.
        if (child == 0) {
            close(saved[0]);
            RecordingMessageSink childSink;
            for (int i = 0;; ++i) {
                if (!WriteWorkFile(path, i % 2 == 0 ? large : small, childSink)) _exit(2);
                const char done = 1;
                if (write(saved[1], &done, 1) != 1) _exit(3);
            }
        }
        close(saved[1]);
        // Wait for a few saves, then kill it a little later each round.
        char done = 0;
        // Waits for one to three completed saves depending on the round, then sleeps 0 to 7 ms
        // more, so kills land at varied points of a save.
        for (int i = 0; i < 1 + round % 3; ++i) ASSERT_EQ(read(saved[0], &done, 1), 1);
        usleep(static_cast<useconds_t>(1000 * round));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        close(saved[0]);
        // The child never returns by itself, so a normal exit means a save or a pipe write failed.
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped saving by itself";

        std::string cause;
        const std::optional<Transcription> left = LoadWorkFile(path, cause);
        ASSERT_TRUE(left.has_value()) << cause;
        // Whatever moment the kill came, the file must equal one of the two works in full.
        EXPECT_TRUE(*left == small || *left == large);
    }
    // The child used its own sink, so the parent's sink stays empty only if nothing here went
    // wrong.
    EXPECT_TRUE(sink.messages.empty());
}

TEST(TranscriptionFile, ReadsAFileWithOnlyTheRequiredMembers)
{
    TempDir dir;
    RecordingMessageSink sink;
    const std::string path = dir.File("tune.json");
    // Only the required members appear. "4/4" and "quarter" read as indices 0 and 1, and speed
    // falls back to 1.0.
    WriteText(path, R"({ "harkwell": 1, "sampleRate": 44100, "instrument": 24,
  "separators": [ {"start": 0, "time": "4/4", "base": "quarter", "baseLength": 27563} ],
  "bars": [ {"start": 0, "notes": [ {"pos": 0, "len": 4, "keys": [60, 64]} ]} ] })");
    const WorkFileRead read = ReadWorkFile(path, sink);
    ASSERT_EQ(read.state, WorkFileState::Read) << (sink.messages.empty() ? "" : sink.messages[0].text);
    EXPECT_EQ(read.work.sampleRate, 44100u);
    EXPECT_EQ(read.work.instrument, 24);
    ASSERT_EQ(read.work.separators.size(), 1u);
    EXPECT_EQ(read.work.separators[0], (WorkSeparator{0, 0, 1, 27563, {}}));
    ASSERT_EQ(read.work.bars.size(), 1u);
    EXPECT_EQ(read.work.bars[0].notes, (std::vector<WrittenNote>{{0, 4, {60, 64}, {}}}));
    EXPECT_EQ(read.work.speed, 1.0);
}

TEST(TranscriptionFile, KeepsMembersItDoesNotKnowThroughAReadModifyWrite)
{
    TempDir dir;
    RecordingMessageSink sink;
    const std::string path = dir.File("tune.json");
    // The members lyrics, swing, label, velocity, locked and markers are unknown to Transcription,
    // and the write must keep them where they were.
    WriteText(path, R"({ "harkwell": 1, "sampleRate": 44100, "instrument": 0, "lyrics": ["la", "la"],
  "separators": [ {"start": 0, "time": "3/4", "base": "eighth", "baseLength": 11025, "swing": 0.6} ],
  "bars": [ {"start": 0, "label": "A", "notes": [ {"pos": 0, "len": 2, "keys": [60], "velocity": 90} ]} ],
  "areas": { "tune": [ {"start": 1, "end": 2, "colour": 3, "name": "n", "locked": true} ], "markers": [1] } })");
    WorkFileRead read = ReadWorkFile(path, sink);
    ASSERT_EQ(read.state, WorkFileState::Read);
    read.work.instrument = 40;
    // KeepBar adds a bar at 22050, which follows the bar at 0 and so becomes bars[1].
    read.work.KeepBar({22050, {{3, 1, {72}, {}}}, {}});
    ASSERT_TRUE(WriteWorkFile(path, read.work, sink));

    const auto document = nlohmann::ordered_json::parse(ReadText(path));
    EXPECT_EQ(document["instrument"], 40);
    EXPECT_EQ(document["lyrics"], nlohmann::ordered_json({"la", "la"}));
    EXPECT_EQ(document["separators"][0]["swing"], 0.6);
    EXPECT_EQ(document["bars"][0]["label"], "A");
    EXPECT_EQ(document["bars"][0]["notes"][0]["velocity"], 90);
    EXPECT_EQ(document["bars"][1]["start"], 22050);
    EXPECT_EQ(document["areas"]["tune"][0]["locked"], true);
    EXPECT_TRUE(sink.messages.empty());
}

TEST(TranscriptionFile, RefusesAFileThatCannotBeTrustedAndSetsItAside)
{
    // A 3/4 bar is 12 sixteenths, so a note at position 10 with length 4 ends at 14 and is
    // refused.
    const std::string separators = R"("separators": [ {"start": 0, "time": "3/4", "base": "quarter", "baseLength": 22050} ])";
    const auto file = [&](const std::string& bars) {
        return R"({"harkwell": 1, "sampleRate": 44100, "instrument": 0, )" + separators + ", \"bars\": " + bars + "}";
    };
    struct Case {
        const char* name;
        std::string text;  // empty: a folder in the file's place
        const char* cause;
    };
    // Each cause is a substring the message must contain. Notes must not start before the previous
    // one ends, bar starts must strictly increase (two at 9 are refused), and numbers must be
    // whole and of the right JSON type.
    const Case cases[] = {
        {"broken JSON", R"({"harkwell": 1, "sampleRate": )", "not valid JSON"},
        {"not an object", "[1, 2]", "the file: not an object"},
        {"key past 127", file(R"([{"start": 0, "notes": [{"pos": 0, "len": 1, "keys": [128]}]}])"),
         "bars[0].notes[0].keys[0]: 128 is outside 0..127"},
        {"note past the 3/4 bar", file(R"([{"start": 0, "notes": [{"pos": 10, "len": 4, "keys": [60]}]}])"),
         "bars[0].notes[0]: ends past the bar of 12 sixteenths"},
        {"overlapping notes",
         file(R"([{"start": 0, "notes": [{"pos": 0, "len": 4, "keys": [60]}, {"pos": 2, "len": 1, "keys": [62]}]}])"),
         "bars[0].notes[1]: begins before"},
        {"negative start", file(R"([{"start": -5, "notes": []}])"), "bars[0].start: -5 is outside"},
        {"bars out of order", file(R"([{"start": 9, "notes": []}, {"start": 9, "notes": []}])"), "bars[1].start"},
        {"unknown time",
         R"({"harkwell": 1, "sampleRate": 44100, "instrument": 0, "bars": [],
             "separators": [{"start": 0, "time": "5/4", "base": "quarter", "baseLength": 22050}]})",
         "separators[0].time: \"5/4\" is not"},
        {"text for a number", R"({"harkwell": 1, "sampleRate": "44100", "instrument": 0, "bars": [], )" + separators + "}",
         "sampleRate: not a whole number"},
        {"fraction for a number", file(R"([{"start": 0.5, "notes": []}])"), "bars[0].start: not a whole number"},
        {"missing member", R"({"harkwell": 1, "sampleRate": 44100, "instrument": 0, "bars": []})", "separators: missing"},
        {"newer version", R"({"harkwell": 2})", "harkwell: version 2 is newer"},
        {"a folder in its place", "", "a folder, not a regular file"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        RecordingMessageSink sink;
        const std::string path = dir.File("tune.abc.json");
        // An empty text stands for a folder created at the file's path.
        if (c.text.empty())
            fs::create_directory(path);
        else
            WriteText(path, c.text);

        const WorkFileRead read = ReadWorkFile(path, sink);
        EXPECT_EQ(read.state, WorkFileState::Refused) << c.name;
        // A refused read returns a default Transcription, which is then written back below.
        EXPECT_EQ(read.work, Transcription{}) << c.name;
        ASSERT_EQ(sink.messages.size(), 1u) << c.name;
        EXPECT_NE(sink.messages[0].text.find(path), std::string::npos) << c.name << ": " << sink.messages[0].text;
        EXPECT_NE(sink.messages[0].text.find(c.cause), std::string::npos) << c.name << ": " << sink.messages[0].text;

        // Set aside whole under its .broken name, and a new save leaves it be.
        const std::vector<std::string> aside = SetAsideFiles(path);
        ASSERT_EQ(aside.size(), 1u) << c.name;
        EXPECT_EQ(aside[0], read.setAside) << c.name;
        EXPECT_NE(sink.messages[0].text.find(read.setAside), std::string::npos) << c.name;
        EXPECT_FALSE(fs::exists(path)) << c.name;
        // Saving to the freed path must not touch the set-aside file, which keeps the original
        // bytes or remains a folder.
        ASSERT_TRUE(WriteWorkFile(path, read.work, sink)) << c.name;
        if (c.text.empty())
            EXPECT_TRUE(fs::is_directory(aside[0])) << c.name;
        else
            EXPECT_EQ(ReadText(aside[0]), c.text) << c.name;
        EXPECT_EQ(ReadWorkFile(path, sink).state, WorkFileState::Read) << c.name;
    }
}

// Two refusals in quick succession must produce distinct set-aside names, each holding its own
// content.
TEST(TranscriptionFile, ASecondRefusalOnTheSameSecondTakesANameOfItsOwn)
{
    TempDir dir;
    RecordingMessageSink sink;
    const std::string path = dir.File("tune.json");
    WriteText(path, "{");
    const std::string first = ReadWorkFile(path, sink).setAside;
    WriteText(path, "[");
    const std::string second = ReadWorkFile(path, sink).setAside;
    EXPECT_NE(first, second);
    EXPECT_EQ(ReadText(first), "{");
    EXPECT_EQ(ReadText(second), "[");
}

TEST(TranscriptionFile, DoesNotWriteWorkThatItWouldRefuse)
{
    TempDir dir;
    RecordingMessageSink sink;
    const std::string path = dir.File("tune.json");
    Transcription work;
    // Twenty sixteenths exceeds the 16 of a 4/4 bar, and validation happens before anything
    // reaches the disk.
    work.bars = {{0, {{0, 20, {60}, {}}}, {}}};  // past a 4/4 bar
    EXPECT_FALSE(WriteWorkFile(path, work, sink));
    EXPECT_FALSE(fs::exists(path));
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_NE(sink.messages[0].text.find("bars[0].notes[0].len: 20 is outside 1..16"), std::string::npos);
}

TEST(TuneContentKey, IsStableAndFollowsTheContent)
{
    TempDir dir;
    // Three megabytes of bytes following i * 7 mod 251, with a copy alongside that must give the
    // same key.
    std::string content(3u << 20, '\0');
    for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 7 % 251);
    WriteText(dir.File("a.wav"), content);
    WriteText(dir.File("copy.wav"), content);
    const auto key = TuneContentKey(dir.File("a.wav"));
    ASSERT_TRUE(key);
    EXPECT_EQ(key->size(), 16u);
    EXPECT_EQ(TuneContentKey(dir.File("a.wav")), key);
    EXPECT_EQ(TuneContentKey(dir.File("copy.wav")), key);

    // Each change alters the key: a byte in the first megabyte, the final byte, or the length.
    const std::pair<const char*, std::function<void(std::string&)>> changes[] = {
        {"first megabyte", [](std::string& c) { c[1000] ^= 1; }},
        {"last megabyte", [](std::string& c) { c[c.size() - 1] ^= 1; }},
        {"size", [](std::string& c) { c.insert(c.size() / 2, 1, 'x'); }},
    };
    for (const auto& [name, change] : changes) {
        std::string changed = content;
        change(changed);
        WriteText(dir.File("b.wav"), changed);
        EXPECT_NE(TuneContentKey(dir.File("b.wav")), key) << name;
    }
    WriteText(dir.File("small.wav"), "abc");
    WriteText(dir.File("small2.wav"), "abd");
    // Files this small still get distinct keys from a one-byte difference.
    EXPECT_NE(TuneContentKey(dir.File("small.wav")), TuneContentKey(dir.File("small2.wav")));

    std::string cause;
    // A missing file gives no key, and the cause names that file.
    EXPECT_FALSE(TuneContentKey(dir.File("missing.wav"), &cause));
    EXPECT_NE(cause.find("missing.wav"), std::string::npos);
}

TEST(WorkFileName, IsTheTunesNameAndKeyCutBetweenCharacters)
{
    // The work-file name is the tune's file name, then ".", the key and ".json", and WorkFolder
    // appends "work" with or without a trailing slash.
    EXPECT_EQ(WorkFileName("/a/b/song.mp3", "00ff"), "song.mp3.00ff.json");
    EXPECT_EQ(WorkFileName("song.mp3", "00ff"), "song.mp3.00ff.json");
    EXPECT_EQ(WorkFolder("/home/u/"), "/home/u/work");
    EXPECT_EQ(WorkFolder("/home/u"), "/home/u/work");
    // 100 three-byte characters: cut to 53 whole ones (159 bytes).
    std::string longName;
    // "楽" takes three bytes in UTF-8, so the 300-byte name is cut to 159 bytes, 53 whole
    // characters, never splitting one.
    for (int i = 0; i < 100; ++i) longName += "楽";
    const std::string name = WorkFileName("/x/" + longName, "k");
    EXPECT_EQ(name, longName.substr(0, 159) + ".k.json");
}

TEST(TuneWorkFile, FollowsATuneThatWasMovedAndRenamed)
{
    TempDir dir;
    RecordingMessageSink sink;
    fs::create_directories(dir.Path() / "old");
    fs::create_directories(dir.Path() / "new" / "深い");
    const std::string oldTune = dir.File("old/take one.wav");
    WriteText(oldTune, std::string(5000, 'a') + "tune");

    // With no work file yet the state is Missing, and the fresh work already carries the tune's
    // path.
    TuneWorkFile first = OpenTuneWork(dir.Path().string(), oldTune, sink);
    EXPECT_EQ(first.state, WorkFileState::Missing);
    EXPECT_EQ(first.work.tunePath, oldTune);
    first.work.sampleRate = 48000;
    first.work.KeepBar({0, {{0, 16, {60}, {}}}, {}});
    ASSERT_TRUE(SaveTuneWork(first, sink));
    // Works are saved in the "work" folder under the given root.
    EXPECT_EQ(fs::path(first.path).parent_path(), dir.Path() / "work");

    // The same tune again finds its work under its own name.
    const TuneWorkFile again = OpenTuneWork(dir.Path().string(), oldTune, sink);
    EXPECT_EQ(again.state, WorkFileState::Read);
    EXPECT_EQ(again.work, first.work);

    const std::string newTune = dir.File("new/深い/Take 2 – final.wav");
    fs::rename(oldTune, newTune);
    // The renamed tune has the same content and key, so its work is found despite the new folder
    // and name.
    const TuneWorkFile moved = OpenTuneWork(dir.Path().string(), newTune, sink);
    EXPECT_EQ(moved.state, WorkFileState::Read);
    EXPECT_EQ(moved.work.bars, first.work.bars);
    EXPECT_EQ(moved.work.sampleRate, 48000u);
    EXPECT_EQ(moved.work.tunePath, newTune);
    // The work file is renamed after the new tune, and the old one is gone.
    EXPECT_EQ(fs::path(moved.path).filename().string().rfind("Take 2 – final.wav.", 0), 0u);
    // The file moved with the tune and holds the new path.
    EXPECT_FALSE(fs::exists(first.path));
    EXPECT_EQ(ReadWorkFile(moved.path, sink).work.tunePath, newTune);

    // Other content is other work.
    WriteText(dir.File("other.wav"), "other");
    // Different content has no saved work, even in the same folder.
    EXPECT_EQ(OpenTuneWork(dir.Path().string(), dir.File("other.wav"), sink).state, WorkFileState::Missing);
    EXPECT_TRUE(sink.messages.empty());
}

}  // namespace
}  // namespace harkwell
