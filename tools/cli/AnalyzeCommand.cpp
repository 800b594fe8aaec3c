/*
 * Runs the analyze command: it parses the file, the frame range and the options, loads the tune in
 * mono and checks the selection against its length. It then prints one of three results: the
 * guessed notes from GuessNotes, the key values of a part from PartKeyValues, or the lines of the
 * frequency list. Options may come in any order but each only once, and --guess, --part and
 * --harmonics exclude each other, as checked after parsing. The exit code is 0 when printed,
 * kRefused for a refused tune or selection, and kUsageError for wrong usage.
 */
#include "AnalyzeCommand.h"

#include "analysis/NoteAnalysis.h"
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
    std::fputs("usage: harkwell-cli analyze FILE START END [--part low|mid|high | --harmonics on|off | --guess] [--a4 HZ]\n", err);
    return kUsageError;
}

// Guesses with default salience settings except for the concert pitch, and prints one line per
// note in the order GuessNotes returns them. TooShort and Unreadable each send a message to the
// sink and return kRefused.
int PrintGuess(const TuneSamples& samples, const AnalysisRange& range, double a4Hz, MessageSink& sink, std::FILE* out)
{
    SalienceSettings settings;
    settings.a4Hz = a4Hz;
    const NoteGuess guess = GuessNotes(samples, range, settings);
    switch (guess.outcome) {
    case NoteGuess::Outcome::Guessed:
        for (const NoteSalience& note : guess.notes) std::fprintf(out, "%s\n", GuessLine(note.note).c_str());
        return 0;
    case NoteGuess::Outcome::TooShort:
        // The shortest length comes from the tune's sample rate, so the message names the count
        // for this tune.
        sink.Show("selection too short for a note guess: at least " + std::to_string(ShortestGuessedFrames(samples.sampleRate)) +
                      " frames are needed",
                  MessageKind::Plain);
        return kRefused;
    case NoteGuess::Outcome::Unreadable:
        break;
    }
    sink.Show("the note guess cannot read this tune's format", MessageKind::Plain);
    return kRefused;
}

}  // namespace

int RunAnalyze(std::span<char* const> arguments, MessageSink& sink, std::FILE* out, std::FILE* err,
               TuneDecoder& decoder)
{
    const auto count = static_cast<int>(arguments.size());
    if (count < 3) return Usage(err);
    const std::string path = arguments[0];
    const auto start = FrameArgument(arguments[1]);
    const auto end = FrameArgument(arguments[2]);
    // An end before the start is wrong usage; an end equal to the start passes as a one-frame
    // selection.
    if (!start || !end || *end < *start) return Usage(err);

    std::optional<PartRange> part;
    std::optional<bool> harmonics;
    std::optional<double> a4;
    bool guess = false;
    // Options are read in pairs from the fourth argument on; for the valueless --guess, the --i
    // undoes half the step. Example: "--guess --a4 442" reads --guess at i=3, then i becomes 4 and
    // --a4 takes 442.
    for (int i = 3; i < count; i += 2) {
        const std::string_view option = arguments[static_cast<std::size_t>(i)];
        // This !guess test, like the !part, !a4 and !harmonics tests below, sends a repeated
        // option on to the final else and so to usage.
        if (option == "--guess" && !guess) {
            guess = true;
            --i;  // a flag without a value
            continue;
        }
        // Any option but --guess that has no value after it is wrong usage.
        if (i + 1 >= count) return Usage(err);
        const std::string_view value = arguments[static_cast<std::size_t>(i) + 1];
        if (option == "--part" && !part) {
            if (value == "low") part = kLowPart;
            else if (value == "mid") part = kMidPart;
            else if (value == "high") part = kHighPart;
            else return Usage(err);
        } else if (option == "--a4" && !a4) {
            // Only a whole decimal number from 415 to 466 is taken; anything else leaves a4 empty.
            a4 = ConcertPitchArgument(value);
            if (!a4) return Usage(err);
        } else if (option == "--harmonics" && !harmonics) {
            if (value == "on") harmonics = true;
            else if (value == "off") harmonics = false;
            else return Usage(err);
        } else {
            return Usage(err);
        }
    }
    // The keyboard always weighs in the harmonics; the guess is printed alone.
    if ((part && harmonics) || (guess && (part || harmonics))) return Usage(err);

    std::optional<WaveData> tune = WaveData::LoadMono(path, sink, decoder);
    if (!tune) return kRefused;
    // As in the program, a selection ends at the tune's last frame at the latest.
    if (*end >= std::int64_t{tune->Frames()}) {
        std::string text = "selection ";
        text += std::to_string(*start) + ".." + std::to_string(*end);
        text += " lies beyond the tune's last frame ";
        text += std::to_string(std::int64_t{tune->Frames()} - 1);
        sink.Show(text, MessageKind::Plain);
        return kRefused;
    }

    const WaveFormat& format = tune->Format();
    // The sample rate is narrowed to int32 for TuneSamples.
    const TuneSamples samples{tune->Samples().data(), tune->Samples().size(),
                              static_cast<std::int32_t>(format.samplesPerSec), format.channels, format.bitsPerSample};
    const AnalysisRange range{0, *start, *end};
    // Without --a4, the analysis uses kStandardA4Hz.
    const double a4Hz = a4.value_or(kStandardA4Hz);
    if (guess) return PrintGuess(samples, range, a4Hz, sink, out);
    if (part) {
        const auto values = PartKeyValues(sink, samples, range, *part, a4Hz);
        for (int note = 0; note < kNoteCount; ++note) std::fprintf(out, "%d %d\n", note, values[static_cast<std::size_t>(note)]);
    } else {
        // The harmonics are weighed in unless --harmonics off was given.
        for (const std::string& line : FrequencyListLines(FrequencyListValues(sink, samples, range, harmonics.value_or(true), a4Hz)))
            std::fprintf(out, "%s\n", line.c_str());
    }
    return 0;
}

}  // namespace harkwell::cli
