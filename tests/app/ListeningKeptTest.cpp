/*
 * Checks that the listening settings are kept in two places: the JSON work file, through
 * WriteWorkFile and ReadWorkFile, and harkwell.ini, through GuessSettingFile, keyed by the tune's
 * path. In both places each bad value falls back to its default, and all of them are named
 * together in one message while the rest still reads. Listening members the program does not know
 * are carried through a write of the work file.
 */
#include "app/GuessSettingFile.h"
#include "transcription/TranscriptionFile.h"

#include "fakes/RecordingMessageSink.h"
#include "fakes/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace harkwell {
namespace {

using testing::RecordingMessageSink;
using testing::TempDir;

// Raw text lets a test hand the readers files the program itself would not write.
void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// These values are checked to come back unchanged from both the work file and harkwell.ini.
ListeningSettings Changed()
{
    ListeningSettings listening;
    listening.speed = 0.65;
    listening.engine = StretchEngine::Splice;
    listening.loop = true;
    listening.loopGapSeconds = 0.5;
    listening.transposeSemitones = -12;
    listening.transposeCents = 35;
    listening.tuningA4Hz = 442.5;
    return listening;
}

// The base of each hand-written work file: a version, a rate, one 4/4 separator and no bars. Tests
// add their own members after it.
const std::string kRequired = R"("harkwell": 1, "sampleRate": 44100, "instrument": 0,
  "separators": [ {"start": 0, "time": "4/4", "base": "quarter", "baseLength": 22050} ], "bars": [])";

TEST(ListeningKept, TheWorkFileKeepsTheListeningAndWhatItDoesNotKnowOfIt)
{
    TempDir dir;
    RecordingMessageSink sink;
    const std::string path = dir.File("tune.json");
    Transcription work;
    work.speed = 0.65;
    work.listening.settings = Changed();
    work.listening.settings.speed = 1.0;  // the work's speed is its own member
    ASSERT_TRUE(WriteWorkFile(path, work, sink));
    WorkFileRead read = ReadWorkFile(path, sink);
    ASSERT_EQ(read.state, WorkFileState::Read);
    // Comparing the whole work checks that the listening members and the work's own speed both
    // came back.
    EXPECT_EQ(read.work, work);

    // A file of before the listening settings reads with their defaults; a
    // member of a later program inside them is handed on.
    WriteText(path, "{" + kRequired + R"(, "speed": 1.5, "listening": {"semitones": 3, "reverb": "hall"}})");
    read = ReadWorkFile(path, sink);
    ASSERT_EQ(read.state, WorkFileState::Read);
    EXPECT_EQ(read.work.speed, 1.5);
    ListeningSettings expected;
    expected.transposeSemitones = 3;
    EXPECT_EQ(read.work.listening.settings, expected);
    // Writing the read work again must put the unknown reverb member back into the file.
    ASSERT_TRUE(WriteWorkFile(path, read.work, sink));
    EXPECT_NE(ReadText(path).find("\"reverb\": \"hall\""), std::string::npos);
    WriteText(path, "{" + kRequired + "}");
    // A file with no listening block at all reads as the defaults.
    EXPECT_EQ(ReadWorkFile(path, sink).work.listening.settings, ListeningSettings{});
    EXPECT_TRUE(sink.messages.empty());
}

TEST(ListeningKept, BadListeningValuesInTheWorkFileTakeTheirDefaultsAndAreNamed)
{
    TempDir dir;
    RecordingMessageSink sink;
    const std::string path = dir.File("tune.json");
    // Each listening value here is out of its range or of the wrong type. The semitones number is
    // too large for a signed 64-bit integer, so only its key is looked for in the message.
    WriteText(path, "{" + kRequired + R"(, "speed": 9, "listening": {"engine": "warp", "loop": 1,
  "loopGap": 0.7, "semitones": 18446744073709551613, "cents": -51, "a4": 500, "reverb": 1}, "areas": {"tune": []}})");
    const WorkFileRead read = ReadWorkFile(path, sink);
    ASSERT_EQ(read.state, WorkFileState::Read) << "the rest of the work is kept";
    // A speed of 9 falls back to 1.0 while the rest of the work stands.
    EXPECT_EQ(read.work.speed, 1.0);
    EXPECT_EQ(read.work.listening.settings, ListeningSettings{});
    // All seven checked values are named in a single message, not in one message each.
    ASSERT_EQ(sink.messages.size(), 1u);
    for (const char* named : {"speed: 9", "engine: \"warp\"", "loop: 1", "loopGap: 0.7", "semitones:", "cents: -51", "a4: 500"})
        EXPECT_NE(sink.messages[0].text.find(named), std::string::npos) << named << " in " << sink.messages[0].text;

    // A listening member that is not an object is refused with a message of its own, and the work
    // still reads.
    WriteText(path, "{" + kRequired + R"(, "listening": [1, 2]})");
    EXPECT_EQ(ReadWorkFile(path, sink).state, WorkFileState::Read);
    EXPECT_EQ(sink.messages.size(), 2u);
}

TEST(ListeningKept, HarkwellIniKeepsTheListeningOfOneTuneBesideItsOtherLines)
{
    TempDir dir;
    RecordingMessageSink sink;
    const std::string path = dir.File("harkwell.ini");
    WriteText(path, "note-guess=1\nfuture=7\n");
    {
        GuessSettingFile file(path, sink);
        // SetListening writes at once, keeping the note-guess line and the unknown future line.
        ASSERT_TRUE(file.SetListening("/music/a.wav", Changed()));
        EXPECT_EQ(file.ListeningFor("/music/a.wav"), Changed());
    }
    GuessSettingFile again(path, sink);
    EXPECT_EQ(again.ListeningFor("/music/a.wav"), Changed());
    // A path with nothing kept gives nullopt, which leaves the caller to use the defaults.
    EXPECT_EQ(again.ListeningFor("/music/b.wav"), std::nullopt) << "another tune starts from the defaults";
    EXPECT_TRUE(again.NoteGuessOn());
    EXPECT_NE(ReadText(path).find("future=7\n"), std::string::npos);
    EXPECT_TRUE(sink.messages.empty());

    // A path that a line cannot hold is not kept.
    ASSERT_TRUE(again.SetListening("/music/two\nlines.wav", ListeningSettings{}));
    EXPECT_EQ(again.ListeningFor("/music/a.wav"), Changed());
}

TEST(ListeningKept, BadValuesInHarkwellIniTakeTheirDefaultsAndAreNamed)
{
    TempDir dir;
    RecordingMessageSink sink;
    const std::string path = dir.File("harkwell.ini");
    // Only the cents value is good here: it is kept, and every other member takes its default.
    WriteText(path, "listening-tune=/music/a.wav\nlistening-speed=2.5\nlistening-engine=Fine\nlistening-loop=yes\n"
                    "listening-gap=-1\nlistening-semitones=1.5\nlistening-cents=7\nlistening-a4=nan\n");
    GuessSettingFile file(path, sink);
    ListeningSettings expected;
    expected.transposeCents = 7;
    EXPECT_EQ(file.ListeningFor("/music/a.wav"), expected);
    // The six bad values come together in one message.
    ASSERT_EQ(sink.messages.size(), 1u);
    for (const char* named : {"speed: 2.5", "engine: Fine", "loop: yes", "gap: -1", "semitones: 1.5", "a4: nan"})
        EXPECT_NE(sink.messages[0].text.find(named), std::string::npos) << named << " in " << sink.messages[0].text;
}

}  // namespace
}  // namespace harkwell
