#include "analysis/BarGuess.h"
#include "analysis/ConcertPitch.h"
#include "analysis/NoteAnalysis.h"
#include "analysis/NoteGuess.h"
#include "common/CollectingMessageSink.h"

#include "BarMaterial.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <set>
#include <utility>
#include <vector>

namespace harkwell {
namespace {

constexpr const char* kSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

// What the analysis makes of the middle bar of a rendering read at a concert pitch.
struct Reading {
    std::array<int, kNoteCount> keys{};  // the values of the mid part's key colouring
    std::set<int> guessed;
    std::set<std::pair<int, int>> drafted;  // the draft's notes: sixteenth, note
};

Reading Read(const TestPiece& piece, const BarRenderer& renderer, const ComposedBars& bars, double a4Hz)
{
    CollectingMessageSink messages;
    const std::int64_t first = renderer.BarFirst(bars, 1);
    const std::int64_t frames = renderer.BarFrames(bars);
    const AnalysisRange range{first, 0, frames};
    Reading reading;
    reading.keys = PartKeyValues(messages, piece.Tune(), range, kMidPart, a4Hz);
    SalienceSettings salience;
    salience.a4Hz = a4Hz;
    for (const NoteSalience& n : GuessNotes(piece.Tune(), range, salience).notes) reading.guessed.insert(n.note);
    BarGuessSettings settings;
    settings.salience.a4Hz = a4Hz;
    for (const DraftNote& n : GuessBar(piece.Tune(), first, frames, bars.sixteenthsPerBar, settings).notes)
        reading.drafted.insert({n.position, n.note});
    return reading;
}

int StrongestKey(const Reading& reading)
{
    const auto from = reading.keys.begin() + kMidPart.lowest;
    return static_cast<int>(std::max_element(from, reading.keys.begin() + kMidPart.highest + 1) - reading.keys.begin());
}

// Whether each reading's strongest key is at least nearly as strong in the other.
bool StrongestKeysAgree(const Reading& a, const Reading& b)
{
    constexpr int kNearlyFull = 230;
    return b.keys[static_cast<std::size_t>(StrongestKey(a))] >= kNearlyFull &&
           a.keys[static_cast<std::size_t>(StrongestKey(b))] >= kNearlyFull;
}

// The notes one draft holds and the other does not.
template <typename T>
std::size_t Differing(const std::set<T>& a, const std::set<T>& b)
{
    std::vector<T> difference;
    std::set_symmetric_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(difference));
    return difference.size();
}

// How far apart two colourings of the mid part are: the mean difference of a key's value (0..255).
double KeysApart(const Reading& a, const Reading& b)
{
    double sum = 0.0;
    for (int note = kMidPart.lowest; note <= kMidPart.highest; ++note)
        sum += std::abs(a.keys[static_cast<std::size_t>(note)] - b.keys[static_cast<std::size_t>(note)]);
    return sum / (kMidPart.highest - kMidPart.lowest + 1);
}

// The same bars played at another A4 and read against it light the same keys
// and give the same guesses as played and read at 440 Hz. The transform's
// bins fall elsewhere on the partials, so the keys' values differ a little,
// and a weak note of the draft may come or go; read at 440 Hz, a recording
// at 452 Hz is a semitone off everywhere.
TEST(ConcertPitchReading, ARecordingReadAtItsOwnConcertPitchMeansWhatOneAt440Means)
{
    if (!std::filesystem::exists(kSoundFont)) GTEST_SKIP() << "no SoundFont at " << kSoundFont;
    BarRenderer renderer(kSoundFont, 44100);
    std::mt19937 random(12);
    const Family& piano = Families().front();
    for (Texture texture : {Texture::Chords, Texture::Melody}) {
        ComposedBars bars = WriteBars(piano, texture, random);
        TestPiece standardSound;
        ASSERT_TRUE(renderer.Render(bars, standardSound));
        const Reading standard = Read(standardSound, renderer, bars, 440.0);
        ASSERT_FALSE(standard.guessed.empty());
        ASSERT_FALSE(standard.drafted.empty());
        for (double a4Hz : {432.0, 452.0}) {
            bars.detuneCents = ConcertPitch::CentsOfA4(a4Hz);
            TestPiece sound;
            ASSERT_TRUE(renderer.Render(bars, sound));
            const Reading tuned = Read(sound, renderer, bars, a4Hz);
            const char* what = TextureName(texture);
            EXPECT_TRUE(StrongestKeysAgree(tuned, standard)) << a4Hz << " " << what;
            EXPECT_LT(KeysApart(tuned, standard), 10.0) << a4Hz << " " << what;
            EXPECT_EQ(tuned.guessed, standard.guessed) << a4Hz << " " << what;
            EXPECT_LE(Differing(tuned.drafted, standard.drafted), 1u) << a4Hz << " " << what;
        }
    }
}

TEST(ConcertPitchReading, TheNoteTableMovesWithTheConcertPitch)
{
    struct Case {
        double a4Hz;
        double frequency;
        int note;
    };
    const std::vector<Case> cases{
        {440.0, 440.0, 69}, {432.0, 432.0, 69}, {432.0, 425.0, 69},  // 425 Hz is a flat A at 432, a sharp G# at 440
        {440.0, 425.0, 68}, {452.0, 452.0 * std::exp2(-9.0 / 12.0), 60}, {0.0, 440.0, 69},  // no frequency: 440 Hz
    };
    for (const Case& c : cases) {
        const NoteFrequencyLookup lookup(c.a4Hz);
        double own = 0.0;
        EXPECT_EQ(lookup.NearestNote(c.frequency, &own), c.note) << c.a4Hz << " " << c.frequency;
        EXPECT_NEAR(own, ConcertPitchOrStandard(c.a4Hz) * std::exp2((c.note - 69) / 12.0), 1e-9);
    }
    // The analysed range's top end moves with note 127.
    EXPECT_EQ(NoteFrequencyLookup(432.0).CreditedNote(12800.0), -1);
    EXPECT_EQ(NoteFrequencyLookup(440.0).CreditedNote(12800.0), 127);
}

}  // namespace
}  // namespace harkwell
