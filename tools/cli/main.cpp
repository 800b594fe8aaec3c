// harkwell-cli: the engine of Harkwell without a window, for scripts.
#include "Cli.h"
#include "EnglishMessages.h"

#include "app/InstallLayout.h"
#include "cd/CdReader.h"
#include "cd/SgIoTransport.h"
#include "common/StderrMessageSink.h"
#include "platform/module/BackendModule.h"

#include <cstddef>
#include <cstdio>

int main(int argc, char** argv)
{
    harkwell::StderrMessageSink stderrSink;
    harkwell::cli::EnglishMessageSink english(stderrSink);
    const std::size_t count = argc > 1 ? static_cast<std::size_t>(argc - 1) : 0;
    const harkwell::cli::LanguageChoice language = harkwell::cli::ChooseLanguage({argv + 1, count});
    if (!language.understood) {
        std::fputs("harkwell-cli: --lang takes en or ja\n", stderr);
        return 2;
    }
    harkwell::MessageSink& sink = language.english ? static_cast<harkwell::MessageSink&>(english) : stderrSink;
    // The CD commands reach the machine's drives through the real SCSI pass-through.
    harkwell::SgIoTransport drives(harkwell::RealSystemCalls());
    harkwell::CdReader reader(drives);
    // FFmpeg, the fine stretch engine and the sound server come from the
    // backends module, loaded only by a command that needs one of them: a WAV
    // tune is read, analysed and guessed without it.
    harkwell::BackendModule backends(harkwell::BackendModuleCandidates(harkwell::RunningProgramFolder()));
    harkwell::ModuleTuneDecoder decoder(backends);
    const harkwell::cli::CliBackends reach{
        decoder, &reader,
        [&backends](std::span<char* const> arguments, harkwell::MessageSink& messages, std::FILE* out, std::FILE* err) {
            const harkwell::BackendEntries* entries = backends.Load(messages);
            return entries != nullptr ? entries->runSyncCheck(arguments, messages, out, err) : 1;
        },
        [&backends, &sink] { return harkwell::ModuleFineStretchers(backends, sink); }};
    return harkwell::cli::RunCli(language.rest, sink, stdout, stderr, reach);
}
