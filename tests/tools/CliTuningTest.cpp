/*
 * Runs the command-line tuning command on WAV files built in a temporary folder and checks its
 * exit code, stdout and stderr. Tones synthesises harmonic notes at a chosen A4, and WriteWav
 * wraps those samples in a 16-bit WAV at kRate. The first test reads a tune whose pitch changes
 * partway, either whole or over a frame range. The second checks that unusable audio exits 1 with
 * a "message:" line, and that malformed arguments exit 2 with the usage line.
 */
#include "fakes/CliRunner.h"
#include "fakes/TempDir.h"
#include "fakes/WavBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace harkwell {
namespace {

using testing::CliResult;
using testing::RunCli;
using testing::TempDir;
using testing::WavBuilder;

// Every note from Tones spans exactly kRate samples, so note n begins at frame n * kRate; the
// frame ranges in both tests depend on this.
constexpr int kRate = 44100;

// A second of each note, with eight harmonics, tuned to `a4Hz`.
std::vector<std::int16_t> Tones(const std::vector<int>& notes, double a4Hz)
{
    std::vector<std::int16_t> samples;
    for (int note : notes) {
        // Equal temperament from the MIDI key, with 69 as A4: key 60 at A4 = 432 gives 432 *
        // 2^(-9/12) ≈ 256.9 Hz.
        const double f0 = a4Hz * std::exp2((note - 69) / 12.0);
        for (int i = 0; i < kRate; ++i) {
            double x = 0.0;
            // Partial m has amplitude 1/m, and the sum over m = 1..8 is about 2.72, so the peak
            // stays near 2.72 * 8000 ≈ 21700, inside the int16 range.
            for (int m = 1; m <= 8; ++m) x += std::sin(2.0 * std::numbers::pi * m * f0 * i / kRate) / m;
            samples.push_back(static_cast<std::int16_t>(std::lround(8000.0 * x)));
        }
    }
    return samples;
}

std::string WriteWav(const TempDir& dir, const std::string& name, const std::vector<std::int16_t>& samples)
{
    const std::string path = dir.File(name);
    testing::WriteBytes(path, WavBuilder().Riff().Format(1, kRate, 16).Chunk("data", WavBuilder::Samples16(samples)).Build());
    return path;
}

TEST(CliTuning, PrintsTheConcertPitchAndLastTheCentsFrom440)
{
    TempDir dir;
    // A second at A4 = 432 Hz, then a second at A4 = 446 Hz.
    std::vector<std::int16_t> samples = Tones({60, 64, 67}, 432.0);
    // The first three seconds are at 432 Hz and the last two at 446 Hz, covering frames 3 * kRate
    // through 5 * kRate - 1.
    const std::vector<std::int16_t> later = Tones({62, 69}, 446.0);
    samples.insert(samples.end(), later.begin(), later.end());
    const std::string tune = WriteWav(dir, "tune.wav", samples);

    struct Case {
        std::string range;
        std::string out;
    };
    // The range is appended to the command, and an empty range means the whole file. Cents are
    // 1200 * log2(A4 / 440): for 432 that is about -31.8, printed as -32, and for 446 about 23.4,
    // printed as 23.
    const std::vector<Case> cases{
        {"", "a4_hz=432.0\ncents=-32\n"},                                      // most of the tune is at 432
        {" 0 " + std::to_string(3 * kRate - 1), "a4_hz=432.0\ncents=-32\n"},   // the first three seconds
        {" " + std::to_string(3 * kRate) + " " + std::to_string(5 * kRate - 1), "a4_hz=446.0\ncents=23\n"},
    };
    for (const Case& c : cases) {
        // Single quotes keep the temporary path together as one argument.
        const CliResult result = RunCli(dir, "tuning '" + tune + "'" + c.range);
        EXPECT_EQ(result.exitCode, 0) << c.range << result.err;
        EXPECT_EQ(result.out, c.out) << c.range;
        EXPECT_EQ(result.err, "") << c.range;
    }
}

TEST(CliTuning, RefusesWhatItCannotTellWithAMessage)
{
    TempDir dir;
    // Two seconds of zero samples give nothing to measure.
    const std::string silence = WriteWav(dir, "silence.wav", std::vector<std::int16_t>(2 * kRate, 0));
    // One second at 440 Hz fills frames 0..44099, so an END of 44100 lies one frame past the tune.
    const std::string tone = WriteWav(dir, "tone.wav", Tones({69}, 440.0));
    // The file holds a RIFF tag followed by three stray bytes, so it is cut short before any
    // header.
    testing::WriteBytes(dir.File("broken.wav"), {'R', 'I', 'F', 'F', 1, 2, 3});

    struct Case {
        std::string arguments;
        int exitCode;
        std::string err;  // a part of what stderr says
    };
    // Exit 1 covers input that was read but gives no answer, or that cannot be opened or parsed.
    // Exit 2 covers a missing FILE, END before START, a lone bound, or a negative bound.
    const std::vector<Case> cases{
        {"tuning '" + silence + "'", 1, "message: no tuning heard"},
        {"tuning '" + tone + "' 100 300", 1, "message: too short to estimate the tuning"},
        {"tuning '" + tone + "' 0 44100", 1, "message: selection 0..44100 lies beyond the tune's last frame 44099"},
        {"tuning '" + dir.File("missing.wav") + "'", 1, "message: "},
        {"tuning '" + dir.File("broken.wav") + "'", 1, "message: "},
        {"tuning", 2, "usage: harkwell-cli tuning FILE [START END]"},
        {"tuning '" + tone + "' 300 100", 2, "usage: harkwell-cli tuning FILE [START END]"},
        {"tuning '" + tone + "' 100", 2, "usage: harkwell-cli tuning FILE [START END]"},
        {"tuning '" + tone + "' -1 100", 2, "usage: harkwell-cli tuning FILE [START END]"},
    };
    for (const Case& c : cases) {
        const CliResult result = RunCli(dir, c.arguments);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.arguments;
        EXPECT_EQ(result.out, "") << c.arguments;
        // Only a substring is checked, so the "message: " cases pass on any message text.
        EXPECT_NE(result.err.find(c.err), std::string::npos) << c.arguments << ": " << result.err;
    }
}

}  // namespace
}  // namespace harkwell
