#pragma once

#include "audio/TimeStretcher.h"
#include "common/MessageSink.h"

#include <cstdio>
#include <span>

namespace harkwell {
class CdReader;
}

namespace harkwell::cli {

// A command that plays through the machine's real sound: its arguments, sink, out and err.
using SoundCommand = int (*)(std::span<char* const>, MessageSink&, std::FILE*, std::FILE*);

// The whole of harkwell-cli but the process: `arguments` are those after the
// program's name, messages go to the sink, results to `out` and usage to
// `err`. The CD commands read through `cd`, and sync-check runs `syncCheck`;
// each is refused as unknown without it. The fine stretch engine of stretch
// comes from `stretchers`; without it only the splicer stretches. Returns the exit code: 0 done,
// 1 refused, 2 wrong usage.
int RunCli(std::span<char* const> arguments, MessageSink& sink, std::FILE* out, std::FILE* err,
           CdReader* cd = nullptr, SoundCommand syncCheck = nullptr, const TimeStretcherFactory& stretchers = {});

// The language of the messages, chosen by a leading "--lang en" or "--lang ja":
// English unless asked otherwise, the program's own texts with "ja".
struct LanguageChoice {
    bool english = true;
    bool understood = true;  // false for another language or a missing one
    std::span<char* const> rest;  // the arguments after the option
};
LanguageChoice ChooseLanguage(std::span<char* const> arguments);

}  // namespace harkwell::cli
