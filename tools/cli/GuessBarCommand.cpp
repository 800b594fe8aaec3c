/*
 * Reads FILE START END and then optional name-value pairs, loads the tune with WaveData::LoadMono,
 * checks that the bar ends inside it, and passes its frames to GuessBar with the bar's length in
 * sixteenths and the concert pitch. The outcome of the guess decides the rest: notes printed one a
 * line and 0, or a message on the sink and 1. Wrong arguments print the usage to `err` and give 2,
 * before anything is loaded.
 */
#include "GuessBarCommand.h"

#include "analysis/BarGuess.h"
#include "analysis/NoteGuess.h"
#include "ConcertPitchArgument.h"
#include "FrameArgument.h"
#include "audio/WaveData.h"

#include <optional>
#include <string>
#include <string_view>

namespace harkwell::cli {

namespace {

constexpr int kRefused = 1;
constexpr int kUsageError = 2;

int Usage(std::FILE* err)
{
    std::fputs("usage: harkwell-cli guess-bar FILE START END [--time 4/4|3/4|6/8|2/4] [--a4 HZ]\n", err);
    return kUsageError;
}

// Sixteenths in one bar of each time: 4/4 is 4 quarters of 4, 3/4 and 6/8 both come to 12, 2/4 to
// 8. Any other text gives none, which the caller turns into a usage error.
std::optional<int> SixteenthsOf(std::string_view time)
{
    if (time == "4/4") return 16;
    if (time == "3/4" || time == "6/8") return 12;
    if (time == "2/4") return 8;
    return std::nullopt;
}

}  // namespace

int RunGuessBar(std::span<char* const> arguments, MessageSink& sink, std::FILE* out, std::FILE* err,
                TuneDecoder& decoder)
{
    // The three positional arguments and then whole pairs, so the count is odd and at least 3:
    // "FILE 0 99 --time 3/4" is 5, while 4 would leave an option without its value.
    if (arguments.size() < 3 || arguments.size() % 2 == 0) return Usage(err);
    const std::string path = arguments[0];
    const auto start = FrameArgument(arguments[1]);
    const auto end = FrameArgument(arguments[2]);
    // END is included, so START equal to END is a one-frame bar; only an END before START is
    // refused.
    if (!start || !end || *end < *start) return Usage(err);
    std::optional<int> sixteenths;
    std::optional<double> a4;
    for (std::size_t i = 3; i + 1 < arguments.size(); i += 2) {
        const std::string_view option = arguments[i];
        // Each option is taken once: a second --time finds `sixteenths` set and falls to the last
        // branch, a usage error.
        if (option == "--time" && !sixteenths) {
            sixteenths = SixteenthsOf(arguments[i + 1]);
            if (!sixteenths) return Usage(err);
        } else if (option == "--a4" && !a4) {
            a4 = ConcertPitchArgument(arguments[i + 1]);
            if (!a4) return Usage(err);
        } else {
            return Usage(err);
        }
    }
    if (!sixteenths) sixteenths = 16;
    BarGuessSettings settings;
    settings.salience.a4Hz = a4.value_or(kStandardA4Hz);

    std::optional<WaveData> tune = WaveData::LoadMono(path, sink, decoder);
    if (!tune) return kRefused;
    const std::int64_t frames = std::int64_t{tune->Frames()};
    // END must be at most the last frame: a tune of 1000 frames takes END up to 999.
    if (*end >= frames) {
        sink.Show("bar " + std::to_string(*start) + ".." + std::to_string(*end) + " lies beyond the tune's last frame " +
                      std::to_string(frames - 1),
                  MessageKind::Plain);
        return kRefused;
    }
    const WaveFormat& format = tune->Format();
    const TuneSamples samples{tune->Samples().data(), tune->Samples().size(),
                              static_cast<std::int32_t>(format.samplesPerSec), format.channels, format.bitsPerSample};
    // The frame count includes END: START 100 and END 199 give 100 frames.
    const BarGuess guess = GuessBar(samples, *start, *end - *start + 1, *sixteenths, settings);
    switch (guess.outcome) {
    case BarGuess::Outcome::Guessed:
        for (const DraftNote& note : guess.notes)
            std::fprintf(out, "%d %d %s\n", note.position, note.length, GuessLine(note.note).c_str());
        return 0;
    case BarGuess::Outcome::TooShort:
        sink.Show("bar too short to guess: a bar of " + std::to_string(*sixteenths) + " sixteenths needs at least " +
                      std::to_string(ShortestGuessedBar(samples.sampleRate, *sixteenths)) + " frames",
                  MessageKind::Plain);
        return kRefused;
    case BarGuess::Outcome::Unreadable:
        // Unreadable leaves the switch for the message below.
        break;
    }
    sink.Show("the bar guess cannot read this tune's format", MessageKind::Plain);
    return kRefused;
}

}  // namespace harkwell::cli
