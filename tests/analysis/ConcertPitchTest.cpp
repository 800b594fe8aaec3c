/*
 * Checks EstimateConcertPitch, which reads a stretch of 16-bit mono samples and reports an
 * outcome, a deviation in cents and the A4 frequency it implies. Notes synthesises harmonic tones
 * tuned to a chosen A4 into a Sound, whose Tune() passes its buffer's address and byte size on as
 * TuneSamples. Estimated cases are compared with ConcertPitch::CentsOfA4 or A4OfCents. Silence,
 * noise, short or out-of-range selections and an unreadable bit depth must each give their named
 * outcome with a4Hz left at kStandardA4Hz. A last test shifts a rendered piano phrase with the sox
 * tool, and it is skipped when the SoundFont is absent.
 */
#include "analysis/ConcertPitch.h"

#include "BarMaterial.h"
#include "fakes/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace harkwell {
namespace {

constexpr std::int32_t kRate = 44100;

struct Sound {
    std::vector<std::int16_t> samples;
    std::int32_t rate = kRate;
    TuneSamples Tune() const
    {
        // The byte count is twice the sample count, with one channel of 16 bits, so one second at
        // 44100 Hz gives 88200 bytes.
        return {reinterpret_cast<const std::uint8_t*>(samples.data()), samples.size() * sizeof(std::int16_t), rate, 1, 16};
    }
    std::int64_t Frames() const { return static_cast<std::int64_t>(samples.size()); }
};

// Notes with `partials` harmonics falling as 1/m, each note a second long
// after the one before, tuned to `a4Hz`.
Sound Notes(const std::vector<double>& notes, double a4Hz, int partials, std::int32_t rate = kRate)
{
    Sound sound;
    sound.rate = rate;
    std::vector<double> wave;
    for (double note : notes) {
        // Equal temperament from the given A4: note 60 at 432 Hz gives 432 · 2^(-9/12) ≈ 256.9 Hz.
        const double f0 = a4Hz * std::exp2((note - 69.0) / 12.0);
        for (int i = 0; i < rate; ++i) {
            const double t = double(i) / rate;
            double x = 0.0;
            // Partials stop below 0.45 of the rate (19845 Hz at 44100), which keeps them under the
            // Nyquist limit. The phase offset of m gives each partial its own start.
            for (int m = 1; m <= partials && m * f0 < 0.45 * rate; ++m)
                x += std::sin(2.0 * std::numbers::pi * m * f0 * t + m) / m;
            // Each note fades by e^(-1.5t), to about 0.22 of its start level by the end of its
            // second.
            wave.push_back(x * std::exp(-1.5 * t));
        }
    }
    // The scale keeps the peak inside int16: with 12 partials the 1/m sum is about 3.10, which
    // gives roughly 27,900.
    for (double x : wave) sound.samples.push_back(static_cast<std::int16_t>(std::lround(x * 9000.0)));
    return sound;
}

ConcertPitchEstimate Whole(const Sound& sound)
{
    return EstimateConcertPitch(sound.Tune(), 0, sound.Frames());
}

TEST(ConcertPitch, ReadsTheTuningOfTonesFromTheirPartials)
{
    struct Case {
        const char* what;
        Sound sound;
        double cents;
    };
    // The G#4 case expects 0 cents because a correctly tuned note other than A must read as in
    // tune, not a semitone off.
    const std::vector<Case> cases{
        {"one pure tone at 444 Hz", Notes({69}, 444.0, 1), ConcertPitch::CentsOfA4(444.0)},
        {"a pure G#4 at 440 Hz, a semitone below A4", Notes({68}, 440.0, 1), 0.0},
        {"a harmonic melody at A4 = 432 Hz", Notes({60, 64, 67, 72, 55}, 432.0, 10), ConcertPitch::CentsOfA4(432.0)},
        {"a bass line at A4 = 450 Hz", Notes({40, 43, 45, 47}, 450.0, 12), ConcertPitch::CentsOfA4(450.0)},
        // 48 cents sharp and 48 flat lie 4 cents apart across the fold.
        {"48 cents sharp", Notes({62, 65}, ConcertPitch::A4OfCents(48.0), 6), 48.0},
        {"48 cents flat", Notes({62, 65}, ConcertPitch::A4OfCents(-48.0), 6), -48.0},
        {"at 48 kHz", Notes({57, 69}, 436.0, 8, 48000), ConcertPitch::CentsOfA4(436.0)},
    };
    for (const Case& c : cases) {
        const ConcertPitchEstimate estimate = Whole(c.sound);
        ASSERT_EQ(estimate.outcome, ConcertPitchEstimate::Outcome::Estimated) << c.what;
        EXPECT_NEAR(estimate.cents, c.cents, 0.5) << c.what;
        // a4Hz is checked against the frequency implied by the expected cents, so the reported
        // hertz and cents must agree within 0.15 Hz.
        EXPECT_NEAR(estimate.a4Hz, ConcertPitch::A4OfCents(c.cents), 0.15) << c.what;
    }
}

TEST(ConcertPitch, GivesNoEstimateWithoutClearPartials)
{
    std::mt19937 random(4);
    std::normal_distribution<double> noise(0.0, 4000.0);
    Sound white;
    // Gaussian noise with a deviation of 4000 is clamped to ±32000 so the int16 cast cannot wrap.
    for (int i = 0; i < 2 * kRate; ++i) white.samples.push_back(static_cast<std::int16_t>(std::clamp(noise(random), -32000.0, 32000.0)));
    Sound silence;
    silence.samples.assign(2 * kRate, 0);
    const Sound tone = Notes({69}, 440.0, 4);
    Sound stereo24 = tone;
    // The 16-bit tone's bytes are described as 24-bit samples, which gives a format the estimator
    // must reject.
    const TuneSamples unreadable{stereo24.Tune().data, stereo24.Tune().bytes, kRate, 1, 24};

    struct Case {
        const char* what;
        TuneSamples tune;
        std::int64_t first, frames;
        ConcertPitchEstimate::Outcome outcome;
    };
    // 220 frames are about 5 ms at 44100 Hz. A selection running 19000 frames past the end must be
    // refused as Unreadable rather than clipped.
    const std::vector<Case> cases{
        {"silence", silence.Tune(), 0, silence.Frames(), ConcertPitchEstimate::Outcome::NoClearPartials},
        {"white noise", white.Tune(), 0, white.Frames(), ConcertPitchEstimate::Outcome::NoClearPartials},
        {"a few milliseconds of a tone", tone.Tune(), 1000, 220, ConcertPitchEstimate::Outcome::TooShort},
        {"nothing at all", tone.Tune(), 0, 0, ConcertPitchEstimate::Outcome::TooShort},
        {"frames beyond the tune", tone.Tune(), tone.Frames() - 1000, 20000, ConcertPitchEstimate::Outcome::Unreadable},
        {"a format the analysis cannot read", unreadable, 0, 4096 * 3, ConcertPitchEstimate::Outcome::Unreadable},
    };
    for (const Case& c : cases) {
        const ConcertPitchEstimate estimate = EstimateConcertPitch(c.tune, c.first, c.frames);
        EXPECT_EQ(estimate.outcome, c.outcome) << c.what;
        // Every failed outcome still reports the standard A4, so a caller can use a4Hz without
        // checking the outcome first.
        EXPECT_EQ(estimate.a4Hz, kStandardA4Hz) << c.what;
    }
}

TEST(ConcertPitch, ReadsOnlyTheSelection)
{
    // A second at 430 Hz, then a second at 450 Hz.
    Sound both = Notes({69}, 430.0, 6);
    const Sound later = Notes({64}, 450.0, 6);
    both.samples.insert(both.samples.end(), later.samples.begin(), later.samples.end());
    // The selection starts 2000 frames into the 450 Hz second and ends 2000 before its end, so it
    // excludes both the 430 Hz note and the join.
    const ConcertPitchEstimate estimate = EstimateConcertPitch(both.Tune(), kRate + 2000, kRate - 4000);
    ASSERT_EQ(estimate.outcome, ConcertPitchEstimate::Outcome::Estimated);
    EXPECT_NEAR(estimate.a4Hz, 450.0, 0.2);
}

// A rendered piano phrase re-pitched by sox: each estimate lies where the
// render's own estimate, moved by the shift, says it should.
TEST(ConcertPitch, FollowsARenderedPianoRepitchedBySox)
{
    constexpr const char* kSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";
    if (!std::filesystem::exists(kSoundFont)) GTEST_SKIP() << "no SoundFont at " << kSoundFont;
    std::mt19937 random(7);
    const ComposedBars bars = WriteBars(Families().front(), Texture::TwoVoices, random);  // the piano
    BarRenderer renderer(kSoundFont, 44100);
    TestPiece piece;
    ASSERT_TRUE(renderer.Render(bars, piece));
    testing::TempDir dir;
    const std::string original = dir.File("piano.wav");
    ASSERT_TRUE(WritePiece(piece, original));
    // The lambda returns nullopt for any outcome other than Estimated, so each caller asserts
    // has_value before comparing.
    const auto cents = [](const TestPiece& p) -> std::optional<double> {
        const ConcertPitchEstimate e = EstimateConcertPitch(p.Tune(), 0, static_cast<std::int64_t>(p.samples.size()));
        if (e.outcome != ConcertPitchEstimate::Outcome::Estimated) return std::nullopt;
        return e.cents;
    };
    const std::optional<double> base = cents(piece);
    ASSERT_TRUE(base.has_value());
    EXPECT_NEAR(*base, 0.0, 5.0) << "the SoundFont's piano is tuned near 440 Hz";
    for (double shift : {-32.0, 35.0}) {
        const std::string shifted = dir.File("shifted.wav");
        // The sox pitch effect shifts by the given cents. For example, a base of 1.0 and a shift
        // of 35 must read 36 ± 3 cents. Each pass overwrites the same output file.
        const std::string command = "sox '" + original + "' '" + shifted + "' pitch " + std::to_string(shift);
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        TestPiece moved;
        ASSERT_TRUE(ReadPiece(shifted, moved));
        const std::optional<double> estimate = cents(moved);
        ASSERT_TRUE(estimate.has_value()) << shift;
        EXPECT_NEAR(*estimate, *base + shift, 3.0) << shift;
    }
}

}  // namespace
}  // namespace harkwell
