#pragma once

#include "audio/TimeStretcher.h"
#include "audio/TuneDecoder.h"
#include "common/MessageSink.h"

#include <cstdio>
#include <functional>
#include <span>

namespace harkwell::cli {

// Gives the fine stretch engine's factory once a command needs it, so that
// its library is reached only then; an empty factory when there is none.
using FineStretchers = std::function<TimeStretcherFactory()>;

// stretch IN SPEED OUT.wav [--engine fine|splice] [--pitch SEMITONES]:
// loads a tune as the program does (read, then mix to mono) and writes what
// a play command would let be heard of it: the speed changed with the pitch
// kept by the fine stretcher (the default, made by the factory `stretchers`
// gives when first asked; an empty one when there is none) or by the
// splicer (spacing factor 8), and the pitch moved by SEMITONES (-12 to 12,
// cents as decimals; with the splicer the spliced tune goes through the fine
// stretcher at its own speed). At speed 1 with no pitch the tune is written
// exactly as loaded. Prints "frames_in=N frames_out=M". 0 when written, 1
// when refused (OUT is left as it was then), 2 for wrong usage; usage goes to `err`.
int RunStretch(std::span<char* const> arguments, MessageSink& sink, std::FILE* out, std::FILE* err,
               TuneDecoder& decoder, const FineStretchers& stretchers);

}  // namespace harkwell::cli
