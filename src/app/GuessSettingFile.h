#pragma once

#include "common/MessageSink.h"

#include <string>
#include <string_view>

namespace harkwell {

// The analyze settings that setup.ini has no room for: whether the note
// guess is shown beside the key colouring and in the frequency list, and
// whether the cursor moves on past each note or rest written. They live in a
// small text file of their own, "harkwell.ini" beside setup.ini, so that
// setup.ini keeps exactly its record:
//
//     note-guess=1
//     move-on=1
//
// A setting missing from the file is off. Lines it does not know are left
// alone when it is written again.
class GuessSettingFile {
public:
    static constexpr std::string_view kFileName = "harkwell.ini";

    // Reads the settings: off when the file is missing. A file that cannot be
    // read, is no regular file, is too large or holds a value other than 0 or
    // 1 is named in a message, and the setting stays off.
    GuessSettingFile(std::string path, MessageSink& sink);

    bool NoteGuessOn() const { return on_; }
    // Keeps the setting and writes the file at once; false after a message.
    [[nodiscard]] bool SetNoteGuess(bool on);

    bool MoveOn() const { return moveOn_; }
    // Keeps the setting and writes the file at once; false after a message.
    [[nodiscard]] bool SetMoveOn(bool on);

    // The text with the setting of `key` ("name=") put in, every other line as it was.
    static std::string WithSetting(std::string_view text, bool on, std::string_view key);
    static std::string WithSetting(std::string_view text, bool on);  // the note guess
    enum class Reading { Off, On, Missing, Wrong };
    static Reading ReadSetting(std::string_view text, std::string_view key);
    static Reading ReadSetting(std::string_view text);  // the note guess

private:
    bool Write(const std::string& text);

    std::string path_;
    MessageSink& sink_;
    std::string text_;
    bool on_ = false;
    bool moveOn_ = false;
};

}  // namespace harkwell
