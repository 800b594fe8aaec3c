// Loading an MP3 into the tune: an hour of music-like stereo at 192 kb/s
// decoded, mixed to mono and kept in memory, beside the `ffmpeg` program's
// decode of the same file to 16-bit mono (thrown away), timed in the same run
// iteration by iteration, on the wall clock and in processor time. The load
// should take at most 1.1 times the program's time.
//
// HARKWELL_BENCH_MP3_MINUTES sets the tune's length (60 unless told); the
// file is encoded once per process beside the system's temporary files and
// removed when the program ends.
#include "audio/WaveData.h"
#include "common/StderrMessageSink.h"
#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

class Mp3Tune {
public:
    Mp3Tune()
        : minutes_(harkwell::bench::EnvironmentNumber("HARKWELL_BENCH_MP3_MINUTES", 60)),
          path_((std::filesystem::temp_directory_path() /
                 ("harkwell-bench-" + std::to_string(minutes_) + "min-" + std::to_string(getpid()) + ".mp3"))
                    .string())
    {
        if (!harkwell::bench::WriteMusicMp3(path_, minutes_ * 60)) Remove();
    }
    ~Mp3Tune() { Remove(); }
    Mp3Tune(const Mp3Tune&) = delete;
    Mp3Tune& operator=(const Mp3Tune&) = delete;
    // Empty when the file could not be made.
    const std::string& Path() const { return path_; }
    std::uint32_t Minutes() const { return minutes_; }

private:
    void Remove()
    {
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
        path_.clear();
    }
    std::uint32_t minutes_;
    std::string path_;
};

struct Seconds {
    double wall = -1;  // negative when the decode failed
    double cpu = 0;    // user and system
};

double ProcessCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// How long `ffmpeg -i PATH -ac 1 -f s16le /dev/null` takes, from its start to
// its end, and the processor time it used.
Seconds FfmpegSeconds(const std::string& path)
{
    const char* argv[] = {"ffmpeg", "-nostdin", "-v", "error", "-y", "-i", path.c_str(), "-ac", "1", "-f", "s16le",
                          "/dev/null", nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    const Clock::time_point start = Clock::now();
    pid_t child = 0;
    const int spawned =
        posix_spawnp(&child, "ffmpeg", &actions, nullptr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return {};
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child) return {};
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
    const auto time = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; };
    return {seconds, time(usage.ru_utime) + time(usage.ru_stime)};
}

void BM_DecodeMp3(benchmark::State& state)
{
    static const Mp3Tune file;
    const std::string& path = file.Path();
    if (path.empty()) {
        state.SkipWithError("could not encode the test MP3");
        return;
    }
    harkwell::StderrMessageSink sink;
    // Once each unmeasured: the file in the page cache, the libraries' code
    // paged in, and the memory a tune takes already handed to the process
    // once (a virtual machine may back fresh memory only when first touched).
    benchmark::DoNotOptimize(harkwell::WaveData::LoadMono(path, sink));
    if (FfmpegSeconds(path).wall < 0) {
        state.SkipWithError("the ffmpeg program did not decode the MP3");
        return;
    }
    Seconds ours{0, 0}, ffmpeg{0, 0};
    std::uint64_t frames = 0;
    for (auto _ : state) {
        const double cpuStart = ProcessCpuSeconds();
        const Clock::time_point start = Clock::now();
        {
            auto tune = harkwell::WaveData::LoadMono(path, sink);
            if (!tune) {
                state.SkipWithError("the MP3 did not load");
                return;
            }
            benchmark::DoNotOptimize(tune->Samples().data());
            frames = tune->Frames();
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        ours.wall += seconds;
        ours.cpu += ProcessCpuSeconds() - cpuStart;
        const Seconds theirs = FfmpegSeconds(path);
        if (theirs.wall < 0) {
            state.SkipWithError("the ffmpeg program did not decode the MP3");
            return;
        }
        ffmpeg.wall += theirs.wall;
        ffmpeg.cpu += theirs.cpu;
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["minutes"] = file.Minutes();
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["ours_s"] = ours.wall / iterations;
    state.counters["ffmpeg_s"] = ffmpeg.wall / iterations;
    state.counters["ours_per_ffmpeg"] = ours.wall / ffmpeg.wall;
    // Processor time, which a busy machine disturbs less than the clock on the wall.
    state.counters["ours_cpu_s"] = ours.cpu / iterations;
    state.counters["ffmpeg_cpu_s"] = ffmpeg.cpu / iterations;
    state.counters["cpu_ours_per_ffmpeg"] = ours.cpu / ffmpeg.cpu;
}
BENCHMARK(BM_DecodeMp3)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace
