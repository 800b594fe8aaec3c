#pragma once

#include "audio/TuneDecoder.h"
#include "common/MessageSink.h"

#include <cstdio>
#include <span>

namespace harkwell::cli {

// guess-bar FILE START END [--time 4/4|3/4|6/8|2/4] [--a4 HZ]
//
// Loads the tune as the program does and takes frames START..END of it as one
// bar (16 sixteenths, 12 in 3/4 and 6/8, 8 in 2/4). Prints the notes that
// start in it, one "POS LEN NN NAME" a line (sixteenth from 0, length in
// sixteenths, MIDI note, its name as "69 A4"), by position then pitch,
// read against A4 = HZ (415..466) with --a4, else 440 Hz.
// `arguments` are those after "guess-bar". Usage goes to `err`. 0 when
// printed, 1 when the tune or the bar was refused, 2 for wrong usage.
int RunGuessBar(std::span<char* const> arguments, MessageSink& sink, std::FILE* out, std::FILE* err,
                TuneDecoder& decoder);

}  // namespace harkwell::cli
