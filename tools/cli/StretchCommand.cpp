#include "StretchCommand.h"

#include "audio/ListeningSettings.h"
#include "audio/LiveListening.h"
#include "audio/StretchCopy.h"
#include "audio/StretchedStream.h"
#include "audio/WaveData.h"
#include "audio/WaveFileWriter.h"
#include "common/ErrorReport.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace harkwell::cli {

namespace {

constexpr int kSpacingFactor = 8;
constexpr int kUsageError = 2;
constexpr double kMostSemitones = 12.0;
// Frames written at once.
constexpr std::uint32_t kPieceFrames = 16384;

int Usage(std::FILE* err, const std::string& reason)
{
    if (!reason.empty()) std::fprintf(err, "%s\n", reason.c_str());
    std::fputs("usage: harkwell-cli stretch IN SPEED OUT.wav [--engine fine|splice] [--pitch SEMITONES]\n"
               "       (SPEED above 1 is faster, e.g. 2, 1.5, 0.75, 0.5; SEMITONES from -12 to 12, e.g. 3 or -0.5)\n",
               err);
    return kUsageError;
}

// The whole text is the number, as with the other commands: no blanks, no
// leading plus, no hexadecimal.
std::optional<double> ParseNumber(std::string_view text)
{
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

struct Options {
    double speed = 1.0;
    StretchEngine engine = StretchEngine::Fine;
    double semitones = 0.0;
};

// The options' refusal, or none when they are right.
std::optional<std::string> ParseOptions(std::span<char* const> arguments, Options& options)
{
    const std::optional<double> speed = ParseNumber(arguments[1]);
    if (!speed || *speed <= 0) return std::string("SPEED must be a positive number: ") + arguments[1];
    options.speed = *speed;
    for (std::size_t i = 3; i < arguments.size(); i += 2) {
        const std::string_view name = arguments[i];
        if (i + 1 >= arguments.size()) return "missing value after " + std::string(name);
        const std::string_view value = arguments[i + 1];
        if (name == "--engine" && (value == "fine" || value == "splice")) {
            options.engine = value == "fine" ? StretchEngine::Fine : StretchEngine::Splice;
        } else if (name == "--engine") {
            return "ENGINE must be fine or splice: " + std::string(value);
        } else if (name == "--pitch") {
            const std::optional<double> semitones = ParseNumber(value);
            if (!semitones || std::abs(*semitones) > kMostSemitones)
                return "SEMITONES must be a number from -12 to 12: " + std::string(value);
            options.semitones = *semitones;
        } else {
            return "unknown option: " + std::string(name);
        }
    }
    return std::nullopt;
}

// The samples of the tune through the stretcher at `speed` with the pitch
// moved, in pieces, to the writer; the frames written, or none when a
// write failed (it has said why).
std::optional<std::uint32_t> WriteStretched(WaveFileWriter& writer, const WaveData& tune, double speed,
                                            double semitones, const TimeStretcherFactory& stretchers)
{
    const WaveFormat& format = tune.Format();
    auto live = std::make_shared<LiveListening>();
    live->speed.store(speed);
    live->pitchScale.store(std::exp2(semitones / 12.0));
    const std::shared_ptr<StretchCopy> copy = StretchCopy::Start(tune.Samples(), format.blockAlign);
    if (!copy) return std::nullopt;
    StretchedStream stream(copy, format, {}, live, true, stretchers);
    std::vector<std::uint8_t> piece(std::size_t{kPieceFrames} * format.blockAlign);
    std::vector<HeardSpan> spans;
    std::uint32_t written = 0;
    for (;;) {
        spans.clear();
        const std::uint32_t got = stream.Read(piece.data(), kPieceFrames, spans);
        if (got > 0 && writer.Write(piece.data(), std::size_t{got} * format.blockAlign) != WaveWriteResult::Appended)
            return std::nullopt;
        written += got;
        if (got < kPieceFrames) return written;
    }
}

}  // namespace

int RunStretch(std::span<char* const> arguments, MessageSink& sink, std::FILE* out, std::FILE* err,
               TuneDecoder& decoder, const FineStretchers& fineStretchers)
{
    if (arguments.size() < 3 || arguments.size() % 2 == 0) return Usage(err, "");
    Options options;
    if (const std::optional<std::string> refusal = ParseOptions(arguments, options)) return Usage(err, *refusal);

    std::optional<WaveData> tune = WaveData::LoadMono(arguments[0], sink, decoder);
    if (!tune) return 1;
    const std::uint32_t framesIn = tune->Frames();
    double speed = options.speed;
    if (options.engine == StretchEngine::Splice) {
        if (!tune->ChangeSpeed(options.speed, kSpacingFactor, sink)) return 1;
        speed = 1.0;  // the spliced tune has its speed
    }
    const bool stretched = speed != 1.0 || options.semitones != 0.0;
    const TimeStretcherFactory stretchers = stretched && fineStretchers ? fineStretchers() : TimeStretcherFactory{};
    if (stretched && !stretchers) {
        ShowPlainMessage(sink, "The fine stretch engine is not available here.");
        return 1;
    }

    // The tune goes to a temporary file that replaces OUT only when complete,
    // so a failure or a kill leaves OUT as it was.
    WaveFileWriter writer(sink);
    const WaveFormat& format = tune->Format();
    if (writer.Open(arguments[2], format.samplesPerSec, format.bitsPerSample, format.channels,
                    WaveWriteMode::ReplaceOnClose) != WaveFileStatus::Done)
        return 1;  // the writer has dropped its temporary file
    std::optional<std::uint32_t> framesOut;
    if (!stretched) {
        // Nothing changes the samples: written exactly as loaded (or spliced).
        const auto samples = tune->Samples();
        if (writer.Write(samples.data(), samples.size()) == WaveWriteResult::Appended) framesOut = tune->Frames();
    } else {
        framesOut = WriteStretched(writer, *tune, speed, options.semitones, stretchers);
    }
    if (!framesOut || writer.Close() != WaveFileStatus::Done) return 1;
    std::fprintf(out, "frames_in=%u frames_out=%u\n", unsigned{framesIn}, unsigned{*framesOut});
    return 0;
}

}  // namespace harkwell::cli
