// Kept out of Cli.cpp on purpose: this object alone ties the commands to
// FFmpeg's decoder, and a program that links harkwell_cli without calling
// this overload (harkwell-cli does not) leaves it, and FFmpeg, out.
#include "Cli.h"

#include "audio/AudioFileDecoder.h"

namespace harkwell::cli {

int RunCli(std::span<char* const> arguments, MessageSink& sink, std::FILE* out, std::FILE* err)
{
    AudioFileDecoder decoder;
    return RunCli(arguments, sink, out, err, CliBackends{decoder, nullptr, {}, {}});
}

}  // namespace harkwell::cli
