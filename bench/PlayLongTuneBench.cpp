// Play of a long stretch: how long the interface thread is held by the press
// (the benchmark's time), and how long the play buffer takes to be ready on
// its own thread (ready_ms). Arguments: minutes of tune, speed in percent.
#include "app/PlaybackControl.h"
#include "common/TaskLoop.h"
#include "fakes/FakeWaveOutPort.h"
#include "fakes/RecordingMessageSink.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

namespace harkwell {
namespace {

void BM_PlayLongTune(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    const auto minutes = static_cast<std::size_t>(state.range(0));
    const double speed = static_cast<double>(state.range(1)) / 100.0;
    // A sawtooth through zero, which the speed change can splice.
    std::vector<std::int16_t> tune(minutes * 60 * 44'100);
    for (std::size_t i = 0; i < tune.size(); ++i) tune[i] = static_cast<std::int16_t>(static_cast<int>(i % 400) * 100 - 19'999);
    const PlaySource source{{1, 1, 44100, 88200, 2, 16},
                            {reinterpret_cast<const std::uint8_t*>(tune.data()), tune.size() * 2}};

    testing::FakeWaveOutPort port;
    testing::RecordingMessageSink messages;
    TaskLoop loop;
    // The output's clock stands still: nothing of the buffer is played meanwhile.
    PlaybackControl control(port, messages,
                            {[&loop](std::function<void()> task) { loop.Post(std::move(task)); },
                             [](PlayMode, std::string_view) {}, [] {},
                             [](int) { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }});
    double readyMs = 0;
    for (auto _ : state) {
        const auto pressed = Clock::now();
        control.Toggle(PlayMode::Main, source, 0, 0, speed);
        const auto returned = Clock::now();
        if (!loop.RunUntil([&] { return !control.IsPreparing(); }, std::chrono::minutes(10)) || !control.IsPlaying())
            state.SkipWithError("the playback did not start");
        readyMs += std::chrono::duration<double, std::milli>(Clock::now() - pressed).count();
        state.SetIterationTime(std::chrono::duration<double>(returned - pressed).count());
        control.Toggle(PlayMode::Main, source, 0, 0, speed);
        loop.RunPending();
    }
    state.counters["ready_ms"] = readyMs / static_cast<double>(state.iterations());
}

// A few presses tell the figure: the time measured is short, the time taken not.
BENCHMARK(BM_PlayLongTune)->Args({60, 100})->Args({10, 50})->Iterations(5)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace
}  // namespace harkwell
