/*
 * Takes FILE alone or with START END, loads the tune with WaveData::LoadMono, makes the selection
 * the whole tune or checks that a given one ends inside it, and asks ConcertPitch for an estimate
 * over those frames. An estimate prints the pitch and its cents and gives 0; every other outcome
 * shows a message on the sink and gives 1; wrong arguments print the usage to `err` and give 2.
 */
#include "TuningCommand.h"

#include "analysis/ConcertPitch.h"
#include "FrameArgument.h"
#include "audio/WaveData.h"

#include <cmath>
#include <optional>
#include <string>

namespace harkwell::cli {

namespace {

constexpr int kRefused = 1;
constexpr int kUsageError = 2;

int Usage(std::FILE* err)
{
    std::fputs("usage: harkwell-cli tuning FILE [START END]\n", err);
    return kUsageError;
}

}  // namespace

int RunTuning(std::span<char* const> arguments, MessageSink& sink, std::FILE* out, std::FILE* err,
              TuneDecoder& decoder)
{
    // Two arguments, a START without END, are wrong usage.
    if (arguments.size() != 1 && arguments.size() != 3) return Usage(err);
    const std::string path = arguments[0];
    std::optional<std::int64_t> start, end;
    if (arguments.size() == 3) {
        start = FrameArgument(arguments[1]);
        end = FrameArgument(arguments[2]);
        if (!start || !end || *end < *start) return Usage(err);
    }

    std::optional<WaveData> tune = WaveData::LoadMono(path, sink, decoder);
    if (!tune) return kRefused;
    const std::int64_t frames = std::int64_t{tune->Frames()};
    // Without a selection the whole tune is read: 48000 frames give 0..47999.
    if (!start) {
        start = 0;
        end = frames - 1;
    } else if (*end >= frames) {
        sink.Show("selection " + std::to_string(*start) + ".." + std::to_string(*end) +
                      " lies beyond the tune's last frame " + std::to_string(frames - 1),
                  MessageKind::Plain);
        return kRefused;
    }
    const WaveFormat& format = tune->Format();
    const TuneSamples samples{tune->Samples().data(), tune->Samples().size(),
                              static_cast<std::int32_t>(format.samplesPerSec), format.channels, format.bitsPerSample};
    ConcertPitch pitch(samples.sampleRate);
    // END is included: 0..47999 is 48000 frames.
    const ConcertPitchEstimate estimate = pitch.Estimate(samples, *start, *end - *start + 1);
    switch (estimate.outcome) {
    case ConcertPitchEstimate::Outcome::Estimated:
        // The pitch to one decimal; the cents rounded to a long, as %ld takes.
        std::fprintf(out, "a4_hz=%.1f\ncents=%ld\n", estimate.a4Hz, std::lround(estimate.cents));
        return 0;
    case ConcertPitchEstimate::Outcome::TooShort:
        // The shortest stretch comes from the same estimator at the tune's rate, so the message
        // names the length it was held to.
        sink.Show("too short to estimate the tuning: at least " + std::to_string(pitch.ShortestStretch()) +
                      " frames are needed",
                  MessageKind::Plain);
        return kRefused;
    case ConcertPitchEstimate::Outcome::NoClearPartials:
        sink.Show("no tuning heard: the sound has too few clear, steady partials (silence or noise?)",
                  MessageKind::Plain);
        return kRefused;
    case ConcertPitchEstimate::Outcome::Unreadable:
        // Unreadable leaves the switch for the message below.
        break;
    }
    sink.Show("the tuning estimate cannot read this tune's format", MessageKind::Plain);
    return kRefused;
}

}  // namespace harkwell::cli
