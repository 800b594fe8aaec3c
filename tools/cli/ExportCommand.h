#pragma once

#include "common/MessageSink.h"

#include <cstdio>
#include <span>

namespace harkwell::cli {

// export WORK.json [--musicxml OUT] [--midi OUT]: reads a tune's work file
// (moving nothing, even when it is refused) and writes its transcription as
// MusicXML and/or a standard MIDI file, each through a temporary file renamed
// over OUT. 0 when every output is written, 1 when the work file is refused
// or an output fails (with a message), 2 for wrong usage (no output asked,
// an option twice or without its file); usage goes to `err`.
int RunExport(std::span<char* const> arguments, MessageSink& sink, std::FILE* err);

}  // namespace harkwell::cli
