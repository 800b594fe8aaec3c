/*
 * Dispatches harkwell-cli's commands: RunCli takes the first argument as the command name and
 * passes the rest to that command's Run function, handing over the shared decoder wherever a tune
 * is read. The cd and sync-check commands run only when their backend is present. An unknown or
 * missing command, or info with other than one argument, prints the full usage and returns 2.
 * RunCli itself knows no --lang, so it must be given the rest that ChooseLanguage leaves.
 */
#include "Cli.h"

#include "AnalyzeCommand.h"
#include "CdCommand.h"
#include "ExportCommand.h"
#include "GuessBarCommand.h"
#include "InfoCommand.h"
#include "StretchCommand.h"
#include "TuningCommand.h"

#include <algorithm>
#include <string_view>

namespace harkwell::cli {

namespace {

constexpr int kUsageError = 2;

// Every command and option the command line takes.
int Usage(std::FILE* err)
{
    // This one usage text for the whole program is what every fall-through of RunCli prints to
    // err.
    std::fputs("usage: harkwell-cli [--lang en|ja] COMMAND ...\n"
               "       harkwell-cli info FILE\n"
               "       harkwell-cli stretch IN SPEED OUT.wav [--engine fine|splice] [--pitch SEMITONES]\n"
               "       harkwell-cli analyze FILE START END [--part low|mid|high | --harmonics on|off | --guess] [--a4 HZ]\n"
               "       harkwell-cli guess-bar FILE START END [--time 4/4|3/4|6/8|2/4] [--a4 HZ]\n"
               "       harkwell-cli tuning FILE [START END]\n"
               "       harkwell-cli cd drives | cd toc DEVICE | cd rip DEVICE TRACK OUT.wav\n"
               "       harkwell-cli export WORK.json [--musicxml OUT] [--midi OUT]\n"
               "       harkwell-cli sync-check [--speed S] [--engine fine|splice]\n",
               err);
    return kUsageError;
}

}  // namespace

int RunCli(std::span<char* const> arguments, MessageSink& sink, std::FILE* out, std::FILE* err,
           const CliBackends& backends)
{
    if (arguments.empty()) return Usage(err);
    const std::string_view command = arguments[0];
    const auto rest = arguments.subspan(1);
    TuneDecoder& decoder = backends.decoder;
    // info is matched only with exactly one argument; with more or fewer, the dispatch falls
    // through to the full usage.
    if (command == "info" && rest.size() == 1) return RunInfo(rest[0], sink, out, decoder);
    if (command == "analyze") return RunAnalyze(rest, sink, out, err, decoder);
    if (command == "guess-bar") return RunGuessBar(rest, sink, out, err, decoder);
    if (command == "tuning") return RunTuning(rest, sink, out, err, decoder);
    if (command == "stretch") return RunStretch(rest, sink, out, err, decoder, backends.stretchers);
    if (command == "export") return RunExport(rest, sink, err);
    // Without a CD reader or a sync-check command, the name reads as unknown and ends in the usage
    // below.
    if (command == "cd" && backends.cd != nullptr) return RunCd(rest, *backends.cd, sink, out, err);
    if (command == "sync-check" && backends.syncCheck) return backends.syncCheck(rest, sink, out, err);
    return Usage(err);
}

LanguageChoice ChooseLanguage(std::span<char* const> arguments)
{
    LanguageChoice choice{true, true, arguments};
    // Without a leading --lang, the arguments pass through whole and English is chosen.
    if (arguments.empty() || std::string_view(arguments[0]) != "--lang") return choice;
    // A --lang with nothing after it is read as an empty language: English, not understood, and an
    // empty rest.
    const std::string_view language = arguments.size() > 1 ? arguments[1] : "";
    choice.english = language != "ja";
    choice.understood = language == "ja" || language == "en";
    // rest skips the option and its value, or only the option when it stands alone, and the min
    // keeps subspan in bounds. Example: {"--lang", "de", "info", "x"} gives English, not
    // understood, and rest {"info", "x"}.
    choice.rest = arguments.subspan(std::min<std::size_t>(2, arguments.size()));
    return choice;
}

}  // namespace harkwell::cli
