/*
 * Runs the export command: it reads the option pairs after the work file, loads the work and
 * writes MusicXML, MIDI or both from it, returning 0 only when every requested file was written.
 */
#include "ExportCommand.h"

#include "common/ErrorReport.h"
#include "common/Files.h"
#include "transcription/MidiFileExport.h"
#include "transcription/MusicXmlExport.h"
#include "transcription/TranscriptionFile.h"

#include <optional>
#include <string>
#include <string_view>

namespace harkwell::cli {

namespace {

constexpr int kUsageError = 2;

int Usage(std::FILE* err)
{
    std::fputs("usage: harkwell-cli export WORK.json [--musicxml OUT] [--midi OUT]   (at least one of the two)\n", err);
    return kUsageError;
}

}  // namespace

int RunExport(std::span<char* const> arguments, MessageSink& sink, std::FILE* err)
{
    if (arguments.empty()) return Usage(err);
    std::optional<std::string> musicXml, midi;
    // Options come in pairs after WORK.json; an unknown option, a repeated one or one without its
    // value is wrong usage.
    for (std::size_t i = 1; i < arguments.size(); i += 2) {
        const std::string_view option = arguments[i];
        std::optional<std::string>* target = option == "--musicxml" ? &musicXml : option == "--midi" ? &midi : nullptr;
        if (target == nullptr || target->has_value() || i + 1 >= arguments.size()) return Usage(err);
        *target = arguments[i + 1];
    }
    if (!musicXml && !midi) return Usage(err);

    std::string cause;
    const std::optional<Transcription> work = LoadWorkFile(arguments[0], cause);
    // A work file that fails to load is reported with its path and cause, and returns 1 before
    // anything is written.
    if (!work) {
        ShowPlainMessage(sink, "The work file cannot be used [" + FileDetail(arguments[0], cause) + "]");
        return 1;
    }
    bool done = true;
    // done is placed after the export call, so both exports run even when the first one fails; the
    // code is 1 if either failed.
    if (musicXml) done = ExportMusicXml(*musicXml, *work, sink) && done;
    if (midi) done = ExportMidiFile(*midi, *work, sink) && done;
    return done ? 0 : 1;
}

}  // namespace harkwell::cli
