#include "analysis/OnsetStrength.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace harkwell {
namespace {

constexpr std::int32_t kRate = 44100;

// A tone of A4 and its first partials for two seconds; from `restart` on its
// phase starts afresh (as a note bowed again at the same pitch and level).
std::vector<std::int16_t> Tone(std::int64_t restart)
{
    std::vector<std::int16_t> samples(2 * kRate);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double t = static_cast<std::int64_t>(i) < restart ? double(i) / kRate : double(static_cast<std::int64_t>(i) - restart) / kRate + 0.37e-3;
        double x = 0.0;
        for (int m = 1; m <= 4; ++m) x += std::sin(2.0 * std::numbers::pi * 440.0 * m * t) / m;
        samples[i] = static_cast<std::int16_t>(std::lround(6000.0 * x));
    }
    return samples;
}

// A note sounding on keeps to its course; started afresh at the same pitch
// and level, its partials stray from it right there, though its level and
// the flux hardly change.
TEST(OnsetStrength, ANoteStartedAfreshAtTheSamePitchStraysFromItsCourse)
{
    const std::int64_t restart = kRate;
    const std::vector<std::int16_t> samples = Tone(restart);
    const TuneSamples tune{reinterpret_cast<const std::uint8_t*>(samples.data()), samples.size() * 2, kRate, 1, 16};
    OnsetStrength onsets(kRate);
    ASSERT_TRUE(onsets.Measure(tune, kRate / 2, kRate, kRate / 4));
    const auto hop = static_cast<std::int64_t>(onsets.Hop());
    double steady = 0.0, afresh = 0.0;
    for (std::int64_t f = restart - kRate / 4; f < restart - 1024; f += hop) steady = std::max(steady, onsets.NoteNovelty(f, 440.0));
    for (std::int64_t f = restart - 512; f <= restart + 1024; f += hop) afresh = std::max(afresh, onsets.NoteNovelty(f, 440.0));
    EXPECT_LT(steady, 0.05);
    EXPECT_GT(afresh, 0.5);
    EXPECT_LT(onsets.NoteNovelty(restart + kRate / 4, 440.0), 0.05) << "back on a steady course";
    EXPECT_NEAR(onsets.NoteLevel(restart + kRate / 4, 440.0) / onsets.NoteLevel(restart - kRate / 4, 440.0), 1.0, 0.05);
}

}  // namespace
}  // namespace harkwell
