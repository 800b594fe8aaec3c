/*
 * Plays a stretch of clicks against a bar of notes through Sync Play and measures from a recording
 * how well they line up. The options are parsed first, the backends' probes silenced, then the
 * synth and the monitor recorder are checked before a PlaybackControl is wired to PortAudio
 * output, system MIDI, a timer service and a TaskLoop. The control's tasks run on this thread
 * while RunUntil waits for both playbacks to stop; the recording then goes to MeasureSync, and its
 * results print with the offset last. The recorder is started and heard delivering before play
 * begins and stopped only after a short tail.
 */
#include "SyncCheckCommand.h"

#include "app/PlaybackControl.h"
#include "app/ScoreSong.h"
#include "app/SyncCheck.h"
#include "common/ErrorReport.h"
#include "common/TaskLoop.h"
#include "platform/FluidSynthRenderer.h"
#include "platform/MidiPorts.h"
#include "platform/PortAudioWaveOutPort.h"
#include "platform/PulseMonitorRecorder.h"
#include "platform/QuietSoundProbing.h"
#include "platform/RubberBandTimeStretcher.h"
#include "platform/ThreadTimerService.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace harkwell::cli {

namespace {

using namespace std::chrono_literals;

constexpr int kRefused = 1;
constexpr int kUsageError = 2;

// [--speed S] [--engine fine|splice], in any order.
bool ParseOptions(std::span<char* const> arguments, double& speed, StretchEngine& engine)
{
    // Names and values come in pairs, so an odd count leaves a name without its value; no
    // arguments at all keeps the defaults. A name given twice takes its later value.
    if (arguments.size() % 2 != 0) return false;
    for (std::size_t i = 0; i < arguments.size(); i += 2) {
        const std::string_view name = arguments[i];
        const std::string_view value = arguments[i + 1];
        if (name == "--speed") {
            char* end = nullptr;
            speed = std::strtod(arguments[i + 1], &end);
            // `end` still at the start means no number was read, and a character left after it
            // means trailing text, as in "1.5x"; the speed must lie from 0.5 to 2, both included.
            if (end == arguments[i + 1] || *end != '\0' || !std::isfinite(speed) || speed < 0.5 || speed > 2.0)
                return false;
        } else if (name == "--engine" && (value == "fine" || value == "splice")) {
            engine = value == "fine" ? StretchEngine::Fine : StretchEngine::Splice;
        } else {
            return false;
        }
    }
    return true;
}

// "1,-2,3": each appended in place. A string put before a temporary one
// (`"," + std::to_string(e)`) makes GCC 12 warn of overlapping copies at -O3.
std::string RoundedList(const std::vector<double>& values)
{
    // Each value is rounded with lround, halves away from zero: {1.4, -2.6, 3} gives "1,-3,3".
    std::string list;
    for (const double value : values) {
        if (!list.empty()) list += ',';
        list += std::to_string(std::lround(value));
    }
    return list;
}

int Refuse(MessageSink& sink, const std::string& text)
{
    ShowPlainMessage(sink, text);
    return kRefused;
}

}  // namespace

int RunSyncCheck(std::span<char* const> arguments, MessageSink& sink, std::FILE* out, std::FILE* err)
{
    double speed = 1.0;
    StretchEngine engine = StretchEngine::Fine;
    if (!ParseOptions(arguments, speed, engine)) {
        std::fputs("usage: harkwell-cli sync-check [--speed S] [--engine fine|splice]   (S from 0.5 to 2)\n", err);
        return kUsageError;
    }
    // Before any sound library starts: their probes of unused backends are not ours to print.
    QuietSoundProbing();
    const SyncCheckMaterial material = MakeSyncCheckMaterial();
    const std::uint32_t rate = material.format.samplesPerSec;

    FluidSynthRenderer renderer;
    std::vector<float> probe;
    // Renders nothing at the material's rate into a throwaway buffer, only to learn whether the
    // synth can start.
    if (!renderer.Render({}, rate, 1, probe))
        return Refuse(sink, std::string("No synth: the General MIDI SoundFont ") + kDefaultGmSoundFont +
                                " cannot be loaded.");
    PulseMonitorRecorder recorder(rate);
    if (!recorder.Start()) return Refuse(sink, "No sound server to play and record through: " + recorder.Error() + ".");

    PortAudioSession session;
    PortAudioWaveOutPort port(session);
    SystemMidiDevices midi(sink);
    ThreadTimerService timers;
    TaskLoop loop;
    // The first hook posts tasks to `loop`, so that they run here inside RunUntil; the last blocks
    // the calling thread for the given milliseconds, and the other two do nothing.
    PlaybackControl::Hooks hooks{[&loop](std::function<void()> task) { loop.Post(std::move(task)); },
                                 [](PlayMode, std::string_view) {}, [] {},
                                 [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }};
    hooks.stretchers = MakeFineStretcher;
    PlaybackControl control(port, midi, timers, renderer, sink, std::move(hooks));
    ListeningSettings listening;
    listening.engine = engine;
    control.SetListening(listening);
    // The monitor delivers once the server has started it; then a little more
    // silence before the stretch, so that nothing of it is missed.
    for (int waited = 0; recorder.Frames() == 0 && waited < 300; ++waited) std::this_thread::sleep_for(10ms);
    std::this_thread::sleep_for(300ms);

    const ScoreBar bar{&material.bar, ScoreTempo(material.separators, 0, rate, speed), SyncCheckMaterial::kProgram};
    // The clicks go as bytes, their element count times two.
    const PlaySource tune{material.format,
                          {reinterpret_cast<const std::uint8_t*>(material.clicks.data()), material.clicks.size() * 2}};
    control.SyncPlay(tune, 0, 0, speed, bar);
    // Both the tune and the score must have started; the recorder is stopped on this path as well.
    if (!control.IsPlaying() || !control.IsScorePlaying()) {
        (void)recorder.Stop();
        return Refuse(sink, "Sync Play did not start: no sound output.");
    }
    // RunUntil gives false when 30 s pass first. The recorder is stopped in either case, after 300
    // ms more so that the last sounds reach it, and only then is an unended play refused.
    const bool ended = loop.RunUntil([&] { return !control.IsPlaying() && !control.IsScorePlaying(); }, 30s);
    std::this_thread::sleep_for(300ms);
    const std::vector<std::int16_t> recording = recorder.Stop();
    if (!ended) return Refuse(sink, "Sync Play did not end.");

    const auto measured = MeasureSync(recording, rate, speed);
    if (!measured) return Refuse(sink, "Nothing of the clicks or notes was heard in the recording.");
    std::fprintf(out, "speed=%g\n", speed);
    std::fprintf(out, "engine=%s\n", engine == StretchEngine::Fine ? "fine" : "splice");
    std::fprintf(out, "grid_error_ms=%s\n", RoundedList(measured->gridErrorsMs).c_str());
    // lround gives a long, hence %ld.
    std::fprintf(out, "offset_ms=%ld\n", std::lround(measured->offsetMs));
    return 0;
}

}  // namespace harkwell::cli
