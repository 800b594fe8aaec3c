#pragma once

#include "audio/TimeStretcher.h"
#include "audio/TuneDecoder.h"
#include "common/MessageSink.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>

namespace harkwell {

// The backends that stand on the large libraries (FFmpeg, Rubber Band,
// PortAudio, FluidSynth, PulseAudio, ALSA), as the module harkwell-backends.so
// hands them to harkwell-cli. The program loads the module only when a
// command first needs one of them, so that a command that needs none starts
// without loading those libraries and all they pull in.
//
// Program and module are built from the same sources and pass C++ objects
// across; the interface number, the table's size and the project's version
// must all match, or the module is refused rather than misread.
inline constexpr std::uint32_t kBackendsInterface = 1;
inline constexpr const char* kBackendsModuleFile = "harkwell-backends.so";
inline constexpr const char* kBackendsEntryName = "harkwell_backends";

struct BackendEntries {
    std::uint32_t interface;
    std::size_t size;     // sizeof(BackendEntries) where the table was made
    const char* version;  // the project's version where the table was made
    // FFmpeg's decoder, for every tune the WAV reader does not read.
    std::unique_ptr<TuneDecoder> (*makeDecoder)();
    // The fine stretch engine (Rubber Band); null when it cannot be made.
    std::unique_ptr<TimeStretcher> (*makeFineStretcher)(std::uint32_t sampleRate, std::uint16_t channels);
    // harkwell-cli sync-check: its arguments, sink, out and err; the exit code.
    int (*runSyncCheck)(std::span<char* const> arguments, MessageSink& sink, std::FILE* out, std::FILE* err);
};

// The type of the module's one exported function, named kBackendsEntryName.
using BackendsEntry = const BackendEntries* (*)();

}  // namespace harkwell
