#pragma once

#include "audio/TimeStretcher.h"
#include "common/MessageSink.h"

#include <cstdio>
#include <span>

namespace harkwell::cli {

// stretch IN SPEED OUT.wav [--engine fine|splice] [--pitch SEMITONES]:
// loads a tune as the program does (read, then mix to mono) and writes what
// a play command would let be heard of it: the speed changed with the pitch
// kept by the fine stretcher (the default, made by `stretchers`) or by the
// splicer (spacing factor 8), and the pitch moved by SEMITONES (-12 to 12,
// cents as decimals; with the splicer the spliced tune goes through the fine
// stretcher at its own speed). At speed 1 with no pitch the tune is written
// exactly as loaded. Prints "frames_in=N frames_out=M". 0 when written, 1
// when refused (OUT is left as it was then), 2 for wrong usage; usage goes to `err`.
int RunStretch(std::span<char* const> arguments, MessageSink& sink, std::FILE* out, std::FILE* err,
               const TimeStretcherFactory& stretchers);

}  // namespace harkwell::cli
