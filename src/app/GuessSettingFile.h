#pragma once

#include "audio/ListeningChecks.h"
#include "common/MessageSink.h"

#include <optional>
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
//     product-page=1.0
//
// The last names the version whose product page was shown at a start.
// A tune without a work file (its content could not be read for its key)
// keeps its listening settings here, under the lines "listening-tune=" (its
// path), "listening-speed=", "listening-engine=" (fine or splice),
// "listening-loop=", "listening-gap=", "listening-semitones=",
// "listening-cents=" and "listening-a4=".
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

    // The version whose product page was shown; empty when none was.
    const std::string& ProductPageShown() const { return productPage_; }
    // Keeps the version and writes the file at once; false after a message.
    [[nodiscard]] bool SetProductPageShown(std::string_view version);

    // The listening settings kept for the tune at `tunePath`; none when the
    // file keeps those of no tune or of another. Values of no use take their
    // defaults and are named in a message.
    std::optional<ListeningSettings> ListeningFor(const std::string& tunePath);
    // Keeps the tune's listening settings and writes the file at once; false after a message.
    [[nodiscard]] bool SetListening(const std::string& tunePath, const ListeningSettings& listening);

    // The listening lines of `text` read, and `text` with them put in.
    static ListeningRead ReadListening(std::string_view text);
    static std::string WithListening(std::string_view text, const std::string& tunePath,
                                     const ListeningSettings& listening);

    // Another copy of the program works in the folder, or the program ends:
    // settings still change for this run, but the file is left as it is.
    void KeepFileAsItIs() { writable_ = false; }

    // The text with `key` ("name=") set to `value`, every other line as it was.
    static std::string WithValue(std::string_view text, std::string_view key, std::string_view value);
    // The value of the last line of `key`; none when no line has it.
    static std::optional<std::string> ReadValue(std::string_view text, std::string_view key);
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
    std::string productPage_;
    bool writable_ = true;
};

}  // namespace harkwell
