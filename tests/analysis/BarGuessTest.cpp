#include "analysis/BarGuess.h"

#include "analysis/StruckBars.h"

#include "BarMaterial.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace harkwell {
namespace {

// The General MIDI SoundFont the program ships with.
constexpr const char* kSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

// "POS:NOTE" for each note, by position then pitch: what the guess is scored on.
std::string Starts(const std::vector<DraftNote>& notes)
{
    std::string text;
    for (const DraftNote& n : notes) text += std::to_string(n.position) + ":" + std::to_string(n.note) + " ";
    return text;
}

ComposedBars Bars(int program, double bpm, std::vector<ComposedNote> notes)
{
    ComposedBars bars;
    bars.program = program;
    bars.bpm = bpm;
    bars.notes = std::move(notes);
    return bars;
}

// Three bars rendered by the SoundFont; the middle one is guessed, as a
// transcriber guesses a bar in the middle of a tune.
TEST(BarGuess, WritesTheNotesOfRenderedBarsAtTheirSixteenths)
{
    if (!std::filesystem::exists(kSoundFont)) GTEST_SKIP() << "no SoundFont at " << kSoundFont;
    constexpr int kPiano = 0, kNylonGuitar = 24;
    // A phrase of eighths and sixteenths over three bars, from bar 1's start.
    const std::vector<ComposedNote> melody{
        {0, 4, 67}, {4, 2, 69}, {6, 2, 71}, {8, 4, 72}, {12, 4, 71},
        {16, 2, 72}, {18, 2, 74}, {20, 1, 76}, {21, 1, 74}, {22, 2, 72}, {24, 2, 71}, {26, 2, 69}, {28, 4, 67},
        {32, 8, 72}, {40, 8, 67},
    };
    const std::vector<ComposedNote> chords{
        {0, 16, 48}, {0, 16, 52}, {0, 16, 55},
        {16, 4, 53}, {16, 4, 57}, {16, 4, 60}, {24, 8, 55}, {24, 8, 59}, {24, 8, 62},
        {32, 16, 48}, {32, 16, 52}, {32, 16, 55},
    };
    const std::vector<ComposedNote> twoVoices{
        {0, 8, 43}, {0, 4, 71}, {4, 4, 74}, {8, 8, 47}, {8, 8, 79},
        {16, 8, 45}, {16, 2, 72}, {18, 2, 76}, {20, 2, 79}, {22, 2, 76}, {24, 8, 50}, {24, 4, 74}, {28, 4, 78},
        {32, 16, 43}, {32, 16, 79},
    };
    struct Case {
        const char* name;
        ComposedBars bars;
    };
    const std::vector<Case> cases{
        {"melody", Bars(kPiano, 96, melody)},
        {"chords", Bars(kPiano, 120, chords)},
        {"two voices", Bars(kPiano, 84, twoVoices)},
        {"melody on a guitar", Bars(kNylonGuitar, 132, melody)},
    };
    BarRenderer renderer(kSoundFont, 44100);
    for (const Case& c : cases) {
        TestPiece sound;
        ASSERT_TRUE(renderer.Render(c.bars, sound));
        const BarGuess guess = GuessBar(sound.Tune(), renderer.BarFirst(c.bars, 1), renderer.BarFrames(c.bars), 16);
        ASSERT_EQ(guess.outcome, BarGuess::Outcome::Guessed) << c.name;
        EXPECT_EQ(Starts(guess.notes), Starts(c.bars.StartsIn(1))) << c.name;
    }
}

// Blown notes played again in eighths at one pitch make little flux at each
// new eighth, the attack hiding in the last one's release: the draft writes
// every eighth, from the note's level dipping and rising again.
TEST(BarGuess, WritesANoteEachTimeASustainedInstrumentPlaysItAgain)
{
    if (!std::filesystem::exists(kSoundFont)) GTEST_SKIP() << "no SoundFont at " << kSoundFont;
    constexpr int kTrumpet = 56, kBrassSection = 61;
    // Eighths on the pitch over three bars, the first bar a fourth lower.
    const auto eighths = [](int note) {
        std::vector<ComposedNote> notes;
        for (int start = 0; start < 48; start += 2) notes.push_back({start, 2, start < 16 ? note - 5 : note});
        return notes;
    };
    struct Case {
        const char* name;
        ComposedBars bars;
        const char* draft;
    };
    const std::vector<Case> cases{
        {"brass section", Bars(kBrassSection, 80, eighths(72)), "0:72 2:72 4:72 6:72 8:72 10:72 12:72 14:72 "},
        {"trumpet", Bars(kTrumpet, 80, eighths(65)), "0:65 2:65 4:65 6:65 8:65 10:65 12:65 14:65 "},
    };
    for (const Case& c : cases) {
        BarRenderer renderer(kSoundFont, 44100);
        TestPiece sound;
        ASSERT_TRUE(renderer.Render(c.bars, sound));
        const BarGuess guess = GuessBar(sound.Tune(), renderer.BarFirst(c.bars, 1), renderer.BarFrames(c.bars), 16);
        ASSERT_EQ(guess.outcome, BarGuess::Outcome::Guessed) << c.name;
        EXPECT_EQ(Starts(guess.notes), c.draft) << c.name;
    }
}

// A bowed phrase: each note swells over more than a sixteenth with hardly
// any flux, its first noise above the notes telling when it began. At a
// slow tempo the draft is the phrase; at a quick one all its notes but one
// at most are still found at their sixteenths, though a long note swelling
// on may be heard starting again a sixteenth or two later.
TEST(BarGuess, WritesTheSlowStartsOfABowedPhraseAtTheirSixteenths)
{
    if (!std::filesystem::exists(kSoundFont)) GTEST_SKIP() << "no SoundFont at " << kSoundFont;
    constexpr int kStrings = 48;
    const std::vector<ComposedNote> phrase{
        {0, 4, 64}, {4, 4, 67}, {8, 2, 69}, {10, 2, 67}, {12, 4, 64},
        {16, 4, 62}, {20, 2, 64}, {22, 2, 67}, {24, 4, 69}, {28, 2, 69}, {30, 2, 71},
        {32, 8, 72}, {40, 8, 67},
    };
    for (double bpm : {76.0, 118.0}) {
        const ComposedBars bars = Bars(kStrings, bpm, phrase);
        BarRenderer renderer(kSoundFont, 44100);
        TestPiece sound;
        ASSERT_TRUE(renderer.Render(bars, sound));
        const BarGuess guess = GuessBar(sound.Tune(), renderer.BarFirst(bars, 1), renderer.BarFrames(bars), 16);
        ASSERT_EQ(guess.outcome, BarGuess::Outcome::Guessed);
        if (bpm < 100.0) {
            EXPECT_EQ(Starts(guess.notes), Starts(bars.StartsIn(1)));
            continue;
        }
        const std::vector<DraftNote> written = bars.StartsIn(1);
        const auto found = std::count_if(written.begin(), written.end(), [&](const DraftNote& w) {
            return std::any_of(guess.notes.begin(), guess.notes.end(),
                               [&](const DraftNote& g) { return g.position == w.position && g.note == w.note; });
        });
        EXPECT_GE(found, static_cast<std::ptrdiff_t>(written.size()) - 1) << Starts(guess.notes);
    }
}

// The bar's first note comes 20 ms before the bar line, as a bar line set a
// little late leaves it: the same draft, and the notes near the end still
// at their sixteenths.
TEST(BarGuess, ABarLineSetALittleLateGivesTheSameDraft)
{
    testing::StruckBars bars;
    bars.bpm = 110;
    for (int bar = 0; bar < 3; ++bar)
        for (const DraftNote& n : std::vector<DraftNote>{{0, 2, 60}, {2, 2, 64}, {4, 4, 67}, {8, 1, 72}, {9, 1, 71},
                                                         {10, 2, 69}, {12, 3, 67}, {15, 1, 65}})
            bars.notes.push_back({n.position + 16 * bar, n.length, n.note + 2 * bar});
    bars.Render(3);
    const auto frames = bars.BarFirst(2) - bars.BarFirst(1);
    const BarGuess onTime = GuessBar(bars.Tune(), bars.BarFirst(1), frames, 16);
    const BarGuess late = GuessBar(bars.Tune(), bars.BarFirst(1) + 882, frames, 16);
    ASSERT_EQ(late.outcome, BarGuess::Outcome::Guessed);
    EXPECT_EQ(Starts(onTime.notes), "0:62 2:66 4:69 8:74 9:73 10:71 12:69 15:67 ");
    EXPECT_EQ(late.notes, onTime.notes);
}

// A chord struck in the bar before sounds on through the bar's first beat:
// the draft begins with the melody that starts on the second beat.
TEST(BarGuess, NotesRingingInFromTheBarBeforeAreNotWrittenAgain)
{
    testing::StruckBars bars;
    bars.bpm = 100;
    bars.notes = {{0, 8, 55}, {8, 12, 48}, {8, 12, 52}, {8, 12, 55}, {20, 2, 72}, {22, 2, 74}, {24, 4, 76}, {28, 4, 72}};
    bars.Render(2);
    const BarGuess guess = GuessBar(bars.Tune(), bars.BarFirst(1), bars.BarFirst(2) - bars.BarFirst(1), 16);
    ASSERT_EQ(guess.outcome, BarGuess::Outcome::Guessed);
    EXPECT_EQ(Starts(guess.notes), "4:72 6:74 8:76 12:72 ");
    ASSERT_FALSE(guess.notes.empty());
    EXPECT_EQ(guess.notes.back().length, 4) << "the last note lasts to the bar's end";
}

TEST(BarGuess, RefusesWhatItCannotHear)
{
    testing::StruckBars bars;
    bars.notes = {{0, 4, 60}};
    bars.Render(1);
    const TuneSamples tune = bars.Tune();
    const std::int64_t shortest = ShortestGuessedBar(tune.sampleRate, 16);
    EXPECT_EQ(GuessBar(tune, 0, shortest - 1, 16).outcome, BarGuess::Outcome::TooShort);
    EXPECT_EQ(GuessBar(tune, 0, shortest, 16).outcome, BarGuess::Outcome::Guessed);
    EXPECT_EQ(GuessBar(tune, tune.FrameCount() - 100, 200, 16).outcome, BarGuess::Outcome::Unreadable)
        << "frames beyond the tune";
    TuneSamples wide = tune;
    wide.bitsPerSample = 24;
    EXPECT_EQ(GuessBar(wide, 0, 44100, 16).outcome, BarGuess::Outcome::Unreadable);
    const std::vector<std::int16_t> silence(4 * 44100, 0);
    const TuneSamples quiet{reinterpret_cast<const std::uint8_t*>(silence.data()), silence.size() * 2, 44100, 1, 16};
    const BarGuess nothing = GuessBar(quiet, 44100, 2 * 44100, 16);
    EXPECT_EQ(nothing.outcome, BarGuess::Outcome::Guessed);
    EXPECT_TRUE(nothing.notes.empty()) << "silence guesses no note";
}

}  // namespace
}  // namespace harkwell
