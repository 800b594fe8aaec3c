/*
 * Reads and rewrites a small line-based key=value settings file that holds the note guess,
 * move-on, the version whose product page was shown, and one tune's listening settings. All reads
 * work on the whole text kept in text_. ReadValue takes the last line that starts with a key, and
 * ReadSetting maps its value to On, Off, Missing or Wrong. Each setter builds new text with
 * WithValue, which rewrites the first line of a key in place, drops later copies and appends the
 * key when it is absent; Write then saves that text and replaces text_ only once the save has gone
 * through.
 */
#include "app/GuessSettingFile.h"

#include "common/ErrorReport.h"
#include "common/Files.h"

#include <charconv>
#include <cstdio>
#include <span>
#include <vector>

namespace harkwell {

namespace {

constexpr std::string_view kKey = "note-guess=";
constexpr std::string_view kMoveOnKey = "move-on=";
constexpr std::string_view kProductPageKey = "product-page=";
// No setting file of ours comes near this; more is no such file.
constexpr std::size_t kLargestFile = 64 * 1024;

// The lines of `text`, each without its line end.
std::vector<std::string_view> Lines(std::string_view text)
{
    // Splits on '\n' and trims one trailing '\r', so both line ends read alike. A final line end
    // adds no empty last line, while blank lines inside the text are kept: "a\r\nb\n" gives {"a",
    // "b"}, and empty text gives no lines.
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

constexpr std::string_view kListeningTuneKey = "listening-tune=";

// A whole number of the text, nothing else; none for anything more or less.
std::optional<long long> WholeNumber(std::string_view text)
{
    long long number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // from_chars must take the whole text: "12" gives 12, while "12x", " 12" and "+12" give none,
    // since from_chars accepts neither leading blanks nor a plus sign; a value out of range also
    // gives none.
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return number;
}

std::optional<double> Number(std::string_view text)
{
    double number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // The same whole-text rule for a decimal number; from_chars reads it the same way whatever the
    // locale.
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return number;
}

std::string NumberText(double number)
{
    char text[32];
    // %g writes at most six significant digits and drops trailing zeros, so 1.5 becomes "1.5", 100
    // becomes "100" and 1234567 becomes "1.23457e+06"; each of these reads back through Number.
    std::snprintf(text, sizeof text, "%g", number);
    return text;
}

}  // namespace

ListeningRead GuessSettingFile::ReadListening(std::string_view text)
{
    ListeningRead read;
    ListeningSettings& settings = read.settings;
    // Each line read by `take`; one that it refuses keeps its default and is named.
    const auto line = [&](std::string_view name, auto take) {
        const std::string key = "listening-" + std::string(name) + "=";
        if (const std::optional<std::string> value = ReadValue(text, key); value && !take(*value))
            read.fallbacks.push_back(std::string(name) + ": " + *value);
    };
    line("speed", [&](const std::string& value) {
        const auto speed = Number(value);
        if (!speed || !listening::IsSpeed(*speed)) return false;
        settings.speed = *speed;
        return true;
    });
    line("engine", [&](const std::string& value) {
        const auto engine = listening::EngineFromName(value);
        if (engine) settings.engine = *engine;
        return engine.has_value();
    });
    line("loop", [&](const std::string& value) {
        // Only the exact texts "0" and "1" count; "true" or " 1" are refused.
        if (value != "0" && value != "1") return false;
        settings.loop = value == "1";
        return true;
    });
    line("gap", [&](const std::string& value) {
        const auto gap = Number(value);
        if (!gap || !listening::IsLoopGap(*gap)) return false;
        settings.loopGapSeconds = *gap;
        return true;
    });
    line("semitones", [&](const std::string& value) {
        const auto semitones = WholeNumber(value);
        if (!semitones || !listening::IsSemitones(*semitones)) return false;
        // The range check runs on the full long long value before it is narrowed to int.
        settings.transposeSemitones = static_cast<int>(*semitones);
        return true;
    });
    line("cents", [&](const std::string& value) {
        const auto cents = WholeNumber(value);
        if (!cents || !listening::IsCents(*cents)) return false;
        settings.transposeCents = static_cast<int>(*cents);
        return true;
    });
    line("a4", [&](const std::string& value) {
        const auto a4 = Number(value);
        if (!a4 || !listening::IsTuning(*a4)) return false;
        settings.tuningA4Hz = *a4;
        return true;
    });
    return read;
}

std::string GuessSettingFile::WithListening(std::string_view text, const std::string& tunePath,
                                            const ListeningSettings& listening)
{
    // Writes the tune path first, then each listening value. Every WithValue pass rebuilds the
    // whole text, so lines of other keys keep their place and order.
    std::string result = WithValue(text, kListeningTuneKey, tunePath);
    result = WithValue(result, "listening-speed=", NumberText(listening.speed));
    result = WithValue(result, "listening-engine=", listening::EngineName(listening.engine));
    result = WithValue(result, "listening-loop=", listening.loop ? "1" : "0");
    result = WithValue(result, "listening-gap=", NumberText(listening.loopGapSeconds));
    result = WithValue(result, "listening-semitones=", std::to_string(listening.transposeSemitones));
    result = WithValue(result, "listening-cents=", std::to_string(listening.transposeCents));
    return WithValue(result, "listening-a4=", NumberText(listening.tuningA4Hz));
}

std::optional<ListeningSettings> GuessSettingFile::ListeningFor(const std::string& tunePath)
{
    // A path with a line break cannot be kept on one line; it is never found.
    if (tunePath.empty() || tunePath.find_first_of("\r\n") != std::string::npos) return std::nullopt;
    // A file that keeps the settings of another tune, or of none, gives nothing, so settings never
    // pass from one tune to another.
    if (ReadValue(text_, kListeningTuneKey) != tunePath) return std::nullopt;
    ListeningRead read = ReadListening(text_);
    // Settings are still returned when some values were refused; those keep their defaults and are
    // named together in one message, joined with ", ".
    if (!read.fallbacks.empty()) {
        std::string named;
        for (const std::string& fallback : read.fallbacks) named += (named.empty() ? "" : ", ") + fallback;
        ShowPlainMessage(sink_, FileDetail(path_, "listening settings of no use take their defaults: " + named));
    }
    return read.settings;
}

bool GuessSettingFile::SetListening(const std::string& tunePath, const ListeningSettings& listening)
{
    // A path with an empty value or a line break is skipped and reported as success, so the caller
    // sees no failure for a tune that cannot be kept here.
    if (tunePath.empty() || tunePath.find_first_of("\r\n") != std::string::npos) return true;
    return Write(WithListening(text_, tunePath, listening));
}

std::optional<std::string> GuessSettingFile::ReadValue(std::string_view text, std::string_view key)
{
    std::optional<std::string> value;
    // Every line is scanned and a later match replaces an earlier one, so the last line of a key
    // wins. The key is matched only at the start of a line, so "note-guess=" does not match
    // "xnote-guess=1".
    for (std::string_view line : Lines(text))
        if (line.substr(0, key.size()) == key) value = std::string(line.substr(key.size()));
    return value;
}

GuessSettingFile::Reading GuessSettingFile::ReadSetting(std::string_view text, std::string_view key)
{
    const std::optional<std::string> value = ReadValue(text, key);
    if (!value) return Reading::Missing;
    // Anything but exactly "1" or "0", an empty value included, reads as Wrong.
    return *value == "1" ? Reading::On : *value == "0" ? Reading::Off : Reading::Wrong;
}

std::string GuessSettingFile::WithValue(std::string_view text, std::string_view key, std::string_view value)
{
    std::string result;
    bool written = false;
    for (std::string_view line : Lines(text)) {
        if (line.substr(0, key.size()) == key) {
            if (written) continue;  // one setting line is enough
            written = true;
            result += key;
            result += value;
        } else {
            result += line;
        }
        result += '\n';
    }
    // A key missing from the text is appended as the last line; the result always ends with a line
    // end.
    if (!written) {
        result += key;
        result += value;
        result += '\n';
    }
    return result;
}

std::string GuessSettingFile::WithSetting(std::string_view text, bool on, std::string_view key)
{
    return WithValue(text, key, on ? "1" : "0");
}

std::string GuessSettingFile::WithSetting(std::string_view text, bool on) { return WithSetting(text, on, kKey); }

GuessSettingFile::Reading GuessSettingFile::ReadSetting(std::string_view text) { return ReadSetting(text, kKey); }

GuessSettingFile::GuessSettingFile(std::string path, MessageSink& sink) : path_(std::move(path)), sink_(sink)
{
    std::string cause;
    FilePtr file = OpenForReading(path_, &cause);
    // On every early return text_ stays empty and each setting stays off, so a later setter builds
    // its text from nothing.
    if (!file) {
        // A missing file is the first start: the guess is off, silently.
        if (FileExists(path_))
            ShowPlainMessage(sink_, FileDetail(path_, cause.empty() ? "cannot be read; the note guess is off" : cause));
        return;
    }
    // Reads one byte past the limit, so a file of exactly kLargestFile bytes passes and a larger
    // one is detected without being read in full.
    std::vector<char> bytes(kLargestFile + 1);
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file.get()));
    if (bytes.size() > kLargestFile) {
        ShowPlainMessage(sink_, FileDetail(path_, "too large for a setting file; the note guess is off"));
        return;
    }
    text_.assign(bytes.begin(), bytes.end());
    // Wrong only brings a message; the setting keeps its default, off.
    switch (ReadSetting(text_)) {
    case Reading::On: on_ = true; break;
    case Reading::Off:
    case Reading::Missing: break;
    case Reading::Wrong:
        ShowPlainMessage(sink_, FileDetail(path_, "note-guess is neither 0 nor 1; the note guess is off"));
        break;
    }
    // A missing product-page line reads as empty, meaning no page was shown.
    productPage_ = ReadValue(text_, kProductPageKey).value_or("");
    switch (ReadSetting(text_, kMoveOnKey)) {
    case Reading::On: moveOn_ = true; break;
    case Reading::Off:
    case Reading::Missing: break;
    case Reading::Wrong:
        ShowPlainMessage(sink_, FileDetail(path_, "move-on is neither 0 nor 1; the cursor stays after each note"));
        break;
    }
}

bool GuessSettingFile::SetNoteGuess(bool on)
{
    // The flag changes even when the write that follows fails and returns false.
    on_ = on;
    return Write(WithSetting(text_, on, kKey));
}

bool GuessSettingFile::SetMoveOn(bool on)
{
    moveOn_ = on;
    return Write(WithSetting(text_, on, kMoveOnKey));
}

bool GuessSettingFile::SetProductPageShown(std::string_view version)
{
    productPage_ = version;
    return Write(WithValue(text_, kProductPageKey, version));
}

bool GuessSettingFile::Write(const std::string& text)
{
    // With writing turned off by KeepFileAsItIs, the new text is kept only in memory, so later
    // setters still build on it and each reports success.
    if (!writable_) {
        text_ = text;
        return true;
    }
    const std::span bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    if (!WriteWholeFile(sink_, path_, bytes)) return false;
    text_ = text;
    return true;
}

}  // namespace harkwell
