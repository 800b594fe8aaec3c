#pragma once

#include "audio/TuneDecoder.h"
#include "common/MessageSink.h"

#include <cstdio>
#include <span>

namespace harkwell::cli {

// tuning FILE [START END]
//
// Loads the tune as the program does and estimates its concert pitch from
// the whole tune, or from frames START..END of it (END included). Prints
// "a4_hz=NNN.N" and, last, "cents=N": the offset from A4 = 440 Hz, rounded.
// `arguments` are those after "tuning". 0 when printed; 1 when the tune
// cannot be read or its sound has too few clear partials to tell (said on
// the sink); 2 for wrong usage.
int RunTuning(std::span<char* const> arguments, MessageSink& sink, std::FILE* out, std::FILE* err,
              TuneDecoder& decoder);

}  // namespace harkwell::cli
