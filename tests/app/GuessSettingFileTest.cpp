/*
 * Checks how the settings file that holds note-guess and move-on is read and written. Each case
 * puts a text into a fresh folder, reads it with a GuessSettingFile, and checks both settings and
 * how many messages the sink got. A value other than 0 or 1, or a key given twice, leaves that
 * setting off and names the file in one message. A missing or empty file says nothing. Writes go
 * to disk at once and leave every other line where it stood.
 */
#include "app/GuessSettingFile.h"

#include "fakes/RecordingMessageSink.h"
#include "fakes/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace harkwell {
namespace {

using testing::RecordingMessageSink;
using testing::TempDir;

// Binary mode keeps the \r\n case unchanged on its way to the reader.
void Write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Reads the file back byte for byte, so written lines can be compared exactly.
std::string Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(GuessSettingFile, ReadsTheSettingAndNamesAFileItCannotTrust)
{
    // moveOn defaults to false, so only the cases that set it need a fourth value.
    struct Case {
        const char* text;  // null: no file
        bool on;
        bool message;
        bool moveOn = false;
    };
    // The last case shows the two keys are judged apart: a bad move-on value still leaves
    // note-guess on, and it gives one message.
    const Case cases[] = {
        {nullptr, false, false},
        {"note-guess=1\n", true, false},
        {"note-guess=0\r\n", false, false},
        {"# ours\nother=7\nnote-guess=1", true, false},
        {"", false, false},
        {"note-guess=yes\n", false, true},
        {"note-guess=1\nnote-guess=2\n", false, true},
        {"note-guess=1\nmove-on=1\n", true, false, true},
        {"move-on=1\r\n", false, false, true},
        {"note-guess=1\nmove-on=on\n", true, true, false},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const std::string path = dir.File("harkwell.ini");
        // A null text leaves the path absent, which must read as both settings off and say
        // nothing.
        if (c.text != nullptr) Write(path, c.text);
        RecordingMessageSink messages;
        const GuessSettingFile file(path, messages);
        EXPECT_EQ(file.NoteGuessOn(), c.on) << (c.text ? c.text : "no file");
        EXPECT_EQ(file.MoveOn(), c.moveOn) << (c.text ? c.text : "no file");
        EXPECT_EQ(messages.Texts().size(), c.message ? 1u : 0u) << (c.text ? c.text : "no file");
        if (c.message) {
            // Any message must carry the file's path so the user knows which file to mend.
            EXPECT_NE(messages.Texts().front().find(path), std::string::npos);
        }
    }
}

// A folder in the file's place and a file of some 70000 bytes are both refused, even though the
// long one starts with a good line.
TEST(GuessSettingFile, RefusesAFolderOrAnOverlongFileWithAMessage)
{
    TempDir dir;
    std::filesystem::create_directory(dir.File("folder.ini"));
    Write(dir.File("long.ini"), "note-guess=1\n" + std::string(70000, '#'));
    for (const char* name : {"folder.ini", "long.ini"}) {
        RecordingMessageSink messages;
        const GuessSettingFile file(dir.File(name), messages);
        EXPECT_FALSE(file.NoteGuessOn()) << name;
        ASSERT_EQ(messages.Texts().size(), 1u) << name;
        EXPECT_NE(messages.Texts().front().find(name), std::string::npos);
    }
}

// Each Set call rewrites the file at once: a setting's line is changed where it stands, and a
// setting with no line is added at the end.
TEST(GuessSettingFile, WritesTheSettingAtOnceKeepingEveryOtherLine)
{
    TempDir dir;
    const std::string path = dir.File("harkwell.ini");
    Write(path, "# kept\nnote-guess=0\nlater=1\n");
    RecordingMessageSink messages;
    {
        GuessSettingFile file(path, messages);
        ASSERT_TRUE(file.SetNoteGuess(true));
        EXPECT_TRUE(file.NoteGuessOn());
        EXPECT_EQ(Read(path), "# kept\nnote-guess=1\nlater=1\n");
    }
    EXPECT_TRUE(GuessSettingFile(path, messages).NoteGuessOn());
    EXPECT_TRUE(messages.Texts().empty());
    {
        GuessSettingFile file(path, messages);
        ASSERT_TRUE(file.SetMoveOn(true));
        EXPECT_EQ(Read(path), "# kept\nnote-guess=1\nlater=1\nmove-on=1\n");
        ASSERT_TRUE(file.SetNoteGuess(false));
        EXPECT_EQ(Read(path), "# kept\nnote-guess=0\nlater=1\nmove-on=1\n") << "each setting keeps the other";
    }
    EXPECT_TRUE(GuessSettingFile(path, messages).MoveOn());

    EXPECT_EQ(GuessSettingFile::WithSetting("", false), "note-guess=0\n");
    // Of several lines for the key, the first is kept and changed, and the rest are dropped.
    EXPECT_EQ(GuessSettingFile::WithSetting("a\nnote-guess=1\nnote-guess=1\n", false), "a\nnote-guess=0\n");

    // A folder that cannot be written to: the failure is shown and the setting still holds.
    const std::string missingFolder = dir.File("gone/harkwell.ini");
    // The missing folder makes the write fail: the Set call returns false and a message is shown,
    // but the value in memory is still taken.
    GuessSettingFile unwritable(missingFolder, messages);
    EXPECT_FALSE(unwritable.SetNoteGuess(true));
    EXPECT_TRUE(unwritable.NoteGuessOn());
    EXPECT_FALSE(messages.Texts().empty());
}

}  // namespace
}  // namespace harkwell
