/*
 * Runs harkwell-cli analyze as a separate process over a generated WAV tone and checks what it
 * prints. The checks cover the 128-line frequency list with and without harmonic weighting, the
 * per-note values of a --part, the --guess note list, notes read against another concert pitch,
 * and the refusals. Failures end with 1 and a "message:" line on stderr; wrong usage ends with 2
 * and the usage text. WriteTone makes the input, Analyze builds the argument string, and Lines
 * splits the output so single notes can be indexed.
 */
#include "fakes/CliRunner.h"
#include "fakes/TempDir.h"
#include "fakes/WavBuilder.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <sstream>

namespace harkwell {
namespace {

using testing::TempDir;
using testing::WavBuilder;

using testing::CliResult;
using testing::RunCli;

// Splits at newlines; a trailing newline adds no empty last line, so 128 printed notes give
// exactly 128 lines.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// "analyze 'TUNE' REST", built up piece by piece.
std::string Analyze(const std::string& tune, const std::string& rest)
{
    std::string arguments = "analyze '";
    arguments += tune;
    arguments += "' ";
    arguments += rest;
    return arguments;
}

// One second of a stereo 440 Hz tone, the second channel silent: the program
// hears it at half strength after mixing to mono.
std::string WriteTone(const TempDir& dir)
{
    // Frames are interleaved: the left sample, then 0 for the right channel. 44100 frames make one
    // second at an amplitude of 16000.
    std::vector<std::int16_t> samples;
    for (int i = 0; i < 44100; ++i) {
        samples.push_back(static_cast<std::int16_t>(16000 * std::sin(2 * std::numbers::pi * 440.0 * i / 44100.0)));
        samples.push_back(0);
    }
    const std::string path = dir.File("a4.wav");
    // The header declares 2 channels, 44100 Hz and 16-bit samples, to match the interleaved data.
    testing::WriteBytes(path, WavBuilder().Riff().Format(2, 44100, 16).Chunk("data", WavBuilder::Samples16(samples)).Build());
    return path;
}

TEST(CliAnalyze, PrintsTheFrequencyListOfTheSelection)
{
    TempDir dir;
    const std::string tune = WriteTone(dir);
    // The two numbers bound the selection in frames, as the refusal message for "0 44100" shows.
    const CliResult weighted = RunCli(dir, Analyze(tune, "1000 20000"));
    EXPECT_EQ(weighted.exitCode, 0);
    EXPECT_EQ(weighted.err, "");
    const auto lines = Lines(weighted.out);
    // One line per MIDI note 0..127: the note number, the bracketed octave and name, the level,
    // then a bar of stars. A4 (69) is at the full 1000 with ten stars.
    ASSERT_EQ(lines.size(), 128u);
    EXPECT_EQ(lines[0].substr(0, 10), "000 [-2 C ");
    EXPECT_EQ(lines[69], "069 [03 A ] 1000 **********");
    EXPECT_EQ(lines[127].substr(0, 10), "127 [08 G ");

    // Without the weighting the octave below hears next to nothing of A4; with
    // it, 0.4 of A4.
    const auto plain = Lines(RunCli(dir, Analyze(tune, "1000 20000 --harmonics off")).out);
    ASSERT_EQ(plain.size(), 128u);
    EXPECT_EQ(plain[69], lines[69]);
    // rfind with position 0 is a starts-with test. A3 (57), an octave below, starts with 00
    // without weighting and 04 with it; from character 17 on, its line holds four stars.
    EXPECT_EQ(plain[57].rfind("057 [02 A ] 00", 0), 0u) << plain[57];
    EXPECT_EQ(lines[57].rfind("057 [02 A ] 04", 0), 0u) << lines[57];
    EXPECT_EQ(lines[57].substr(17), "****");
    // --harmonics on prints exactly what the default printed.
    EXPECT_EQ(Lines(RunCli(dir, Analyze(tune, "1000 20000 --harmonics on")).out), lines);
}

TEST(CliAnalyze, PrintsWhatEachPartButtonHandsToTheKeys)
{
    TempDir dir;
    const std::string tune = WriteTone(dir);
    const CliResult mid = RunCli(dir, Analyze(tune, "0 9000 --part mid"));
    EXPECT_EQ(mid.exitCode, 0);
    const auto lines = Lines(mid.out);
    ASSERT_EQ(lines.size(), 128u);
    // With --part mid, notes 60..96 print a value from 0 to 255, and A4 reaches the top, 255.
    EXPECT_EQ(lines[69], "69 255");
    for (int note = 60; note <= 96; ++note) {
        std::istringstream line(lines[static_cast<std::size_t>(note)]);
        int number = -1, value = -1;
        line >> number >> value;
        EXPECT_EQ(number, note);
        EXPECT_GE(value, 0);
        EXPECT_LE(value, 255) << note;
    }
    // A4 lies outside the high part: it keeps its raw weighted sum.
    const auto high = Lines(RunCli(dir, Analyze(tune, "0 9000 --part high")).out);
    ASSERT_EQ(high.size(), 128u);
    std::istringstream a4(high[69]);
    int number = -1, raw = -1;
    a4 >> number >> raw;
    EXPECT_EQ(number, 69);
    // More than 10000 shows the value is not scaled into 0..255.
    EXPECT_GT(raw, 10000);
}

TEST(CliAnalyze, TellsAnEmptySelectionAndRefusesOneBeyondTheTune)
{
    TempDir dir;
    const std::string tune = WriteTone(dir);
    // Equal bounds select nothing. The run still ends with 0 and prints the list with zero levels,
    // and the message goes to stderr.
    const CliResult empty = RunCli(dir, Analyze(tune, "500 500"));
    EXPECT_EQ(empty.exitCode, 0);
    EXPECT_EQ(empty.err, "message: Area is not marked at all.\n");
    EXPECT_EQ(Lines(empty.out)[69], "069 [03 A ] 0000 ");

    // 44100 is one frame past the last one, 44099, so the run ends with 1 and prints nothing on
    // stdout.
    const CliResult beyond = RunCli(dir, Analyze(tune, "0 44100"));
    EXPECT_EQ(beyond.exitCode, 1);
    EXPECT_EQ(beyond.out, "");
    EXPECT_EQ(beyond.err, "message: selection 0..44100 lies beyond the tune's last frame 44099\n");

    const CliResult missing = RunCli(dir, Analyze(dir.File("none.wav"), "0 10"));
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.err, "message: file is not found\n");
}

TEST(CliAnalyze, GuessPrintsTheNotesThatSoundAndNothingElse)
{
    TempDir dir;
    const std::string tune = WriteTone(dir);
    const CliResult guess = RunCli(dir, Analyze(tune, "1000 20000 --guess"));
    EXPECT_EQ(guess.exitCode, 0);
    EXPECT_EQ(guess.err, "");
    const std::vector<std::string> lines = Lines(guess.out);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "69 A4");
    // Each guess line is a note number and a name separated by a space, at most 8 characters in
    // all.
    for (const std::string& line : lines) EXPECT_TRUE(line.find(' ') != std::string::npos && line.size() <= 8) << line;

    // 1000..1500 is about 500 frames, fewer than the 1024 a guess needs.
    const CliResult tooShort = RunCli(dir, Analyze(tune, "1000 1500 --guess"));
    EXPECT_EQ(tooShort.exitCode, 1);
    EXPECT_EQ(tooShort.out, "");
    EXPECT_EQ(tooShort.err, "message: selection too short for a note guess: at least 1024 frames are needed\n");
}

TEST(CliAnalyze, GuessesTheNoteOfAnyFormat)
{
    TempDir dir;
    // E5 as AAC in an M4A, which the WAV reader does not take.
    const std::string tune = dir.File("e5.m4a");
    // Needs ffmpeg on the PATH; std::system returning 0 means it made the file.
    const std::string make = "ffmpeg -nostdin -v error -y -f lavfi -i sine=frequency=659.26:duration=1:sample_rate=44100 "
                             "-c:a aac '" + tune + "'";
    ASSERT_EQ(std::system(make.c_str()), 0) << make;
    const CliResult guess = RunCli(dir, Analyze(tune, "5000 30000 --guess"));
    EXPECT_EQ(guess.exitCode, 0) << guess.err;
    const std::vector<std::string> lines = Lines(guess.out);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "76 E5");
}

// The tone of 440 Hz, in a recording whose A4 is 466 Hz, is that recording's G#4.
TEST(CliAnalyze, ReadsTheNotesAgainstTheConcertPitchGiven)
{
    TempDir dir;
    const std::string tune = WriteTone(dir);
    struct Case {
        const char* rest;
        std::size_t line;
        const char* text;
    };
    // Against A4 = 466, the 440 Hz tone reads as note 68, G#4, in the part, list and guess
    // outputs. --a4 may come before or after --guess, and --a4 440 gives the default reading.
    for (const Case& c : {Case{"0 9000 --part mid --a4 466", 68, "68 255"}, Case{"0 9000 --a4 466 --harmonics off", 68, "068 [03 G#] 1000 **********"},
                          Case{"1000 20000 --a4 466 --guess", 0, "68 G#4"}, Case{"1000 20000 --guess --a4 440", 0, "69 A4"}}) {
        const CliResult result = RunCli(dir, Analyze(tune, c.rest));
        EXPECT_EQ(result.exitCode, 0) << c.rest;
        const std::vector<std::string> lines = Lines(result.out);
        ASSERT_GT(lines.size(), c.line) << c.rest;
        EXPECT_EQ(lines[c.line], c.text) << c.rest;
    }
}

TEST(CliAnalyze, ExitsWithTwoForWrongUsage)
{
    TempDir dir;
    // Each line is malformed: missing or non-numeric bounds, reversed or negative bounds, an
    // unknown or missing --part value, a repeated option, options that may not be combined, an
    // extra word, and --a4 values that are refused or missing.
    for (const char* arguments :
         {"analyze", "analyze a.wav 0", "analyze a.wav x 10", "analyze a.wav 10 5", "analyze a.wav -1 5",
          "analyze a.wav 0 10 --part middle", "analyze a.wav 0 10 --part", "analyze a.wav 0 10 --harmonics yes",
          "analyze a.wav 0 10 --part low --part mid", "analyze a.wav 0 10 --part low --harmonics off",
          "analyze a.wav 0 10 extra", "analyze a.wav 0 10 --guess --guess", "analyze a.wav 0 10 --guess --part low",
          "analyze a.wav 0 10 --harmonics on --guess", "analyze a.wav 0 10 --a4 470", "analyze a.wav 0 10 --a4 4x0",
          "analyze a.wav 0 10 --a4", "analyze a.wav 0 10 --a4 440 --a4 440"}) {
        const CliResult result = RunCli(dir, arguments);
        EXPECT_EQ(result.exitCode, 2) << arguments;
        // Starts-with test: the usage text must open stderr.
        EXPECT_EQ(result.err.rfind("usage: harkwell-cli analyze", 0), 0u) << arguments;
    }
}

}  // namespace
}  // namespace harkwell
