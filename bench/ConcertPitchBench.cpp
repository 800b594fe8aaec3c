#include "analysis/ConcertPitch.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <stdexcept>
#include <vector>

namespace {

// A 3-minute mono tune at 44100 Hz, 16 bits, tuned to A4 = 435 Hz: a new
// note of eight partials every half second, over two octaves. The concert
// pitch of the whole tune, in milliseconds a run.
void BM_ConcertPitchOfAWholeTune(benchmark::State& state)
{
    constexpr int rate = 44100;
    constexpr std::size_t frames = 3 * 60 * rate;
    constexpr int scale[] = {0, 2, 4, 5, 7, 9, 11, 12, 14, 16, 17, 19, 21, 23};
    std::vector<std::int16_t> samples(frames);
    const std::size_t note = rate / 2;
    for (std::size_t at = 0; at < frames; at += note) {
        const double f0 = 435.0 * std::exp2((48 + scale[(at / note) % std::size(scale)] - 69) / 12.0);
        for (std::size_t i = 0; i < note && at + i < frames; ++i) {
            const double t = double(i) / rate;
            double v = 0.0;
            for (int m = 1; m <= 8; ++m) v += 6000.0 / m * std::sin(2 * std::numbers::pi * m * f0 * t);
            samples[at + i] = static_cast<std::int16_t>(v * std::exp(-2.0 * t));
        }
    }
    const harkwell::TuneSamples tune{reinterpret_cast<const std::uint8_t*>(samples.data()), samples.size() * 2, rate, 1, 16};
    const auto frameCount = static_cast<std::int64_t>(frames);
    const harkwell::ConcertPitchEstimate check = harkwell::EstimateConcertPitch(tune, 0, frameCount);
    if (check.outcome != harkwell::ConcertPitchEstimate::Outcome::Estimated || std::abs(check.a4Hz - 435.0) > 0.2)
        throw std::logic_error("the tuning was not heard");
    for (auto _ : state) {
        const harkwell::ConcertPitchEstimate estimate = harkwell::EstimateConcertPitch(tune, 0, frameCount);
        benchmark::DoNotOptimize(estimate.a4Hz);
    }
}
BENCHMARK(BM_ConcertPitchOfAWholeTune)->Unit(benchmark::kMillisecond);

}  // namespace
