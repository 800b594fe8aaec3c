/*
 * Renders two bars of struck notes into a WAV file and checks what the guess-bar command prints
 * for the second bar, and how it refuses bad ranges and arguments. WriteBars fills a StruckBars
 * with a fixed first bar and the caller's notes moved into the second bar. It then renders them
 * and writes them as 16-bit mono PCM. The tests take frame bounds from BarFirst and pass them on
 * through GuessBarArguments.
 */
#include "analysis/StruckBars.h"
#include "fakes/CliRunner.h"
#include "fakes/TempDir.h"
#include "fakes/WavBuilder.h"

#include <gtest/gtest.h>

#include <string>

namespace harkwell {
namespace {

using testing::CliResult;
using testing::RunCli;
using testing::TempDir;
using testing::WavBuilder;

// Two bars of struck notes at 100 bpm, as a mono WAV file; the second bar's
// notes are given from its start.
std::string WriteBars(const TempDir& dir, int sixteenthsPerBar, const std::vector<DraftNote>& second, testing::StruckBars& bars)
{
    bars.bpm = 100;
    bars.notes = {{0, 4, 55}, {4, 4, 57}, {8, 4, 59}};
    // Each note is shifted by one bar's sixteenths, so position 0 in `second` lands on the second
    // bar's first sixteenth; with 12 per bar, {6, 3, 71} becomes {18, 3, 71}.
    for (const DraftNote& n : second) bars.notes.push_back({n.position + sixteenthsPerBar, n.length, n.note});
    bars.Render(2, sixteenthsPerBar);
    const std::string path = dir.File("bars.wav");
    testing::WriteBytes(path, WavBuilder().Riff().Format(1, 44100, 16).Chunk("data", WavBuilder::Samples16(bars.samples)).Build());
    return path;
}

// END is the bar's last frame, inclusive, because callers pass BarFirst of the next bar minus one;
// `rest` is appended as it is and so must begin with a space.
std::string GuessBarArguments(const std::string& tune, std::int64_t start, std::int64_t end, const std::string& rest = "")
{
    return "guess-bar '" + tune + "' " + std::to_string(start) + " " + std::to_string(end) + rest;
}

TEST(CliGuessBar, PrintsEachNoteWithItsSixteenthAndLengthByPositionThenPitch)
{
    struct Case {
        int sixteenths;
        const char* time;
        std::vector<DraftNote> notes;
        const char* out;
    };
    // In the first case two notes share position 0 and are printed in rising pitch; each line
    // gives the position, the length, the MIDI key and the note name.
    const std::vector<Case> cases{
        {16, "", {{0, 4, 48}, {0, 4, 64}, {4, 2, 62}, {6, 2, 60}, {8, 8, 67}},
         "0 4 48 C3\n0 4 64 E4\n4 2 62 D4\n6 2 60 C4\n8 8 67 G4\n"},
        {12, " --time 3/4", {{0, 6, 69}, {6, 3, 71}, {9, 3, 72}}, "0 6 69 A4\n6 3 71 B4\n9 3 72 C5\n"},
        // Played at 440 Hz and read as a recording at A4 = 466 Hz: each note a semitone lower.
        {12, " --a4 466 --time 3/4", {{0, 6, 69}, {6, 3, 71}, {9, 3, 72}}, "0 6 68 G#4\n6 3 70 A#4\n9 3 71 B4\n"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        testing::StruckBars bars;
        const std::string tune = WriteBars(dir, c.sixteenths, c.notes, bars);
        // The second bar runs from its first frame up to the frame just before the third bar.
        const std::int64_t first = bars.BarFirst(1, c.sixteenths);
        const std::int64_t last = bars.BarFirst(2, c.sixteenths) - 1;
        const CliResult guess = RunCli(dir, GuessBarArguments(tune, first, last, c.time));
        EXPECT_EQ(guess.exitCode, 0) << c.time;
        EXPECT_EQ(guess.err, "") << c.time;
        EXPECT_EQ(guess.out, c.out) << c.time;
    }
}

TEST(CliGuessBar, RefusesWhatItCannotGuessAndExitsWithTwoForWrongUsage)
{
    TempDir dir;
    testing::StruckBars bars;
    const std::string tune = WriteBars(dir, 16, {{0, 16, 60}}, bars);
    const auto frames = static_cast<std::int64_t>(bars.samples.size());
    struct Case {
        std::string arguments;
        int exitCode;
        std::string err;
    };
    const std::vector<Case> cases{
        {GuessBarArguments(tune, 1000, 33766), 1,
         "message: bar too short to guess: a bar of 16 sixteenths needs at least 32768 frames\n"},
        {GuessBarArguments(tune, 1000, 24000, " --time 2/4"), 0, ""},
        {GuessBarArguments(tune, 0, frames), 1,
         "message: bar 0.." + std::to_string(frames) + " lies beyond the tune's last frame " + std::to_string(frames - 1) + "\n"},
        {GuessBarArguments(dir.File("none.wav"), 0, 50000), 1, "message: file is not found\n"},
        {GuessBarArguments(tune, 1000, 999), 2, ""},
        {GuessBarArguments(tune, 0, 50000, " --time 5/4"), 2, ""},
        {GuessBarArguments(tune, 0, 50000, " --time"), 2, ""},
        {GuessBarArguments(tune, 0, 50000, " --a4 400"), 2, ""},
        {GuessBarArguments(tune, 0, 50000, " --a4 440 --a4 440"), 2, ""},
        {GuessBarArguments(tune, 0, 50000, " --time 3/4 --time 3/4"), 2, ""},
        {"guess-bar '" + tune + "' 0", 2, ""},
    };
    for (const Case& c : cases) {
        const CliResult result = RunCli(dir, c.arguments);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.arguments;
        // For usage errors only the guess-bar usage line is looked for, anywhere in the error
        // text.
        if (c.exitCode == 2) {
            EXPECT_NE(result.err.find("usage: harkwell-cli guess-bar FILE START END"), std::string::npos) << c.arguments;
        } else {
            EXPECT_EQ(result.err, c.err) << c.arguments;
        }
        // A refused or misused command prints nothing on standard output.
        if (c.exitCode != 0) {
            EXPECT_EQ(result.out, "") << c.arguments;
        }
    }
}

}  // namespace
}  // namespace harkwell
