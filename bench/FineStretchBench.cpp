// The fine engine's start: the time from Play to the first block of the
// stretch ready for the sound output (lead-in and first stretched frames
// written into the ring), for a minute's mono stretch at half speed.
#include "app/PlaybackControl.h"
#include "audio/StretchedStream.h"
#include "common/TaskLoop.h"
#include "fakes/FakeWaveOutPort.h"
#include "fakes/RecordingMessageSink.h"
#include "platform/RubberBandTimeStretcher.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <thread>
#include <vector>

namespace harkwell {
namespace {

using Clock = std::chrono::steady_clock;

// The fake output, which notes when the frames past the lead-in are first written.
class FirstBlockPort final : public WaveOutPort {
public:
    explicit FirstBlockPort(std::uint32_t leadFrames) : leadFrames_(leadFrames) {}

    bool Supports(int id, const WaveFormat& format) override { return port_.Supports(id, format); }
    std::string RefusalCause(int id, const WaveFormat& format) override { return port_.RefusalCause(id, format); }
    bool Open(int id, const WaveFormat& format, BufferDone done) override
    {
        ready_.store(false);
        return port_.Open(id, format, std::move(done));
    }
    void Pause() override { port_.Pause(); }
    void Restart() override { port_.Restart(); }
    bool Prepare(WaveBufferHeader& header) override { return port_.Prepare(header); }
    bool Unprepare(WaveBufferHeader& header) override { return port_.Unprepare(header); }
    bool Write(WaveBufferHeader& header) override { return port_.Write(header); }
    void MarkWritten(std::uint32_t endFrame) override
    {
        if (endFrame > leadFrames_ && !ready_.load()) {
            readyAt_ = Clock::now();
            ready_.store(true);
        }
        port_.MarkWritten(endFrame);
    }
    void Reset() override { port_.Reset(); }
    bool Close() override { return port_.Close(); }
    std::uint32_t PlayedFrames() const override { return port_.PlayedFrames(); }
    bool Failed() const override { return port_.Failed(); }

    bool Ready() const { return ready_.load(); }
    Clock::time_point ReadyAt() const { return readyAt_; }

private:
    testing::FakeWaveOutPort port_;
    std::uint32_t leadFrames_;
    std::atomic<bool> ready_{false};
    Clock::time_point readyAt_;
};

void BM_FineStretchFirstBlock(benchmark::State& state)
{
    constexpr std::uint32_t kRate = 44100;
    std::vector<std::int16_t> tune(60 * kRate);
    for (std::size_t i = 0; i < tune.size(); ++i)
        tune[i] = static_cast<std::int16_t>(std::lround(10000 * std::sin(2 * std::numbers::pi * 440.0 * static_cast<double>(i) / kRate)));
    const PlaySource source{{kWaveFormatPcm, 1, kRate, 2 * kRate, 2, 16},
                            {reinterpret_cast<const std::uint8_t*>(tune.data()), tune.size() * 2}};
    FirstBlockPort port(PlaybackControl::kLeadInBytes / 2);
    testing::RecordingMessageSink messages;
    TaskLoop loop;
    // The output's clock stands still: the first block is all that is written.
    PlaybackControl::Hooks hooks{[&loop](std::function<void()> task) { loop.Post(std::move(task)); },
                                 [](PlayMode, std::string_view) {}, [] {},
                                 [](int) { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }};
    hooks.stretchers = MakeFineStretcher;
    PlaybackControl control(port, messages, std::move(hooks));
    for (auto _ : state) {
        const auto pressed = Clock::now();
        control.Toggle(PlayMode::AnalyzeDialog, source, 0, 0, 0.5);
        while (!port.Ready() && control.IsPlaying() && Clock::now() - pressed < std::chrono::seconds(10))
            std::this_thread::yield();
        if (!port.Ready()) state.SkipWithError("no block was written");
        state.SetIterationTime(std::chrono::duration<double>(port.ReadyAt() - pressed).count());
        control.Toggle(PlayMode::AnalyzeDialog, source, 0, 0, 0.5);
        loop.RunPending();
    }
}

// How much of the worker's time the fine engine takes as it plays: ten
// seconds of mono tune at half speed, streamed in the player's pieces;
// `load` is the time taken per second of sound given (under 1 keeps up).
void BM_FineStretchStreaming(benchmark::State& state)
{
    constexpr std::uint32_t kRate = 44100;
    const WaveFormat format{kWaveFormatPcm, 1, kRate, 2 * kRate, 2, 16};
    std::vector<std::int16_t> tune(10 * kRate);
    for (std::size_t i = 0; i < tune.size(); ++i)
        tune[i] = static_cast<std::int16_t>(std::lround(10000 * std::sin(2 * std::numbers::pi * 440.0 * static_cast<double>(i) / kRate)));
    auto live = std::make_shared<LiveListening>();
    live->speed.store(0.5);
    std::uint64_t given = 0;
    std::vector<std::uint8_t> piece(2205 * 2);
    std::vector<HeardSpan> spans;
    for (auto _ : state) {
        const auto copy = StretchCopy::Start({reinterpret_cast<const std::uint8_t*>(tune.data()), tune.size() * 2}, 2);
        StretchedStream stream(copy, format, {}, live, true, MakeFineStretcher);
        for (std::uint32_t got = 2205; got == 2205; given += got) {
            spans.clear();
            got = stream.Read(piece.data(), 2205, spans);
        }
    }
    const double seconds = static_cast<double>(given) / kRate;
    state.counters["load"] = benchmark::Counter(seconds, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_FineStretchStreaming)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_FineStretchFirstBlock)->Iterations(10)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace
}  // namespace harkwell
