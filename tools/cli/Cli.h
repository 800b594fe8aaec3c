#pragma once

#include "StretchCommand.h"
#include "audio/TuneDecoder.h"
#include "common/MessageSink.h"

#include <cstdio>
#include <functional>
#include <span>

namespace harkwell {
class CdReader;
}

namespace harkwell::cli {

// A command that plays through the machine's real sound: its arguments, sink, out and err.
using SoundCommand = std::function<int(std::span<char* const>, MessageSink&, std::FILE*, std::FILE*)>;

// What the commands reach beyond the plain core. Every tune the WAV reader
// does not read goes to `decoder`. The CD commands read through `cd`, and
// sync-check runs `syncCheck`; each is refused as unknown without it. The
// fine stretch engine of stretch comes from `stretchers`; without it only the
// splicer stretches.
struct CliBackends {
    TuneDecoder& decoder;
    CdReader* cd = nullptr;
    SoundCommand syncCheck;
    FineStretchers stretchers;
};

// The whole of harkwell-cli but the process: `arguments` are those after the
// program's name, messages go to the sink, results to `out` and usage to
// `err`. Returns the exit code: 0 done, 1 refused, 2 wrong usage.
int RunCli(std::span<char* const> arguments, MessageSink& sink, std::FILE* out, std::FILE* err,
           const CliBackends& backends);
// The same with FFmpeg's decoder in the process and nothing else: no CD, no
// sound, only the splicer. For running the commands inside another program;
// harkwell-cli itself does not link it (see InProcessCli.cpp).
int RunCli(std::span<char* const> arguments, MessageSink& sink, std::FILE* out, std::FILE* err);

// The language of the messages, chosen by a leading "--lang en" or "--lang ja":
// English unless asked otherwise, the program's own texts with "ja".
struct LanguageChoice {
    bool english = true;
    bool understood = true;  // false for another language or a missing one
    std::span<char* const> rest;  // the arguments after the option
};
LanguageChoice ChooseLanguage(std::span<char* const> arguments);

}  // namespace harkwell::cli
