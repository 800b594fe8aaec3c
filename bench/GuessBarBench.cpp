#include "analysis/BarGuess.h"
#include "analysis/StruckBars.h"

#include <benchmark/benchmark.h>

#include <stdexcept>

namespace {

// A draft of the middle one of three bars of two voices, a bass in quarters
// and a melody in eighths and sixteenths, at the tempo given in bpm: 70, the
// longest bar the guess is asked about, and 140. Milliseconds a bar.
void BM_GuessBar(benchmark::State& state)
{
    harkwell::testing::StruckBars bars;
    bars.bpm = static_cast<double>(state.range(0));
    static constexpr int kMelody[] = {72, 74, 76, 77, 79, 77, 76, 74};
    for (int position = 0; position < 48; position += 4) bars.notes.push_back({position, 4, 43 + position % 12});
    for (int position = 0, i = 0; position < 48; position += (i % 3 == 0 ? 1 : 2), ++i)
        bars.notes.push_back({position, 1, kMelody[i % 8]});
    bars.Render(3);
    const harkwell::TuneSamples tune = bars.Tune();
    const std::int64_t first = bars.BarFirst(1);
    const std::int64_t frames = bars.BarFirst(2) - first;
    if (harkwell::GuessBar(tune, first, frames, 16).notes.size() < 8) throw std::logic_error("the bar was not heard");
    for (auto _ : state) {
        const harkwell::BarGuess guess = harkwell::GuessBar(tune, first, frames, 16);
        benchmark::DoNotOptimize(guess.notes.data());
    }
}
BENCHMARK(BM_GuessBar)->Arg(70)->Arg(140)->Unit(benchmark::kMillisecond);

}  // namespace
