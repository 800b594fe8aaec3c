#pragma once

#include "common/MessageSink.h"
#include "transcription/Transcription.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace harkwell {

// Ticks per quarter note of the exported MIDI file; a sixteenth is a quarter of it.
inline constexpr int kExportDivision = 960;

// The work as a standard MIDI file of type 1: a track of the tempo map and
// time signatures, and a track of the instrument (its name as the track's
// name, its program on channel 0) holding every written note. Every measure
// of the tune is in it, from frame 0 to the tune's end on the tune's own bar
// lines (PlanMeasures), unwritten ones silent, so that each note sounds at its
// frame in the tune: the tempo follows each separator's bar length at the
// tune's rate, kept to the frames within half a millisecond. nullopt with
// `cause` when the work has no measures to export.
std::optional<std::vector<std::uint8_t>> MidiFileBytes(const Transcription& work, std::string& cause);

// Writes the MIDI file whole through a temporary file renamed over `path`.
// Written bars that begin on no bar line are left out, and said so. False
// after a message naming the file and the cause.
[[nodiscard]] bool ExportMidiFile(const std::string& path, const Transcription& work, MessageSink& sink);

}  // namespace harkwell
