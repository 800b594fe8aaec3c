#pragma once

#include "common/MessageSink.h"
#include "transcription/Transcription.h"

#include <optional>
#include <string>

namespace harkwell {

// Which staves the notes are written on: one with a treble or a bass clef, or
// a grand staff (keys from middle C up on the treble staff, the rest below).
enum class StaffChoice { Treble, Bass, Grand };
StaffChoice ChooseStaves(const Transcription& work);

// The work as a MusicXML 4.0 partwise score: every measure of the tune
// (PlanMeasures) with its number, its time signature and tempo (a metronome
// mark and the exact tempo in <sound>) where they change, the instrument as
// the part's name and MIDI program, and the written notes and chords with
// rests in the free positions; an unwritten measure is a whole-measure rest.
// A note that one symbol cannot write, or that crosses a beat where it is
// tied, is written in tied pieces. nullopt with `cause` when the work has no
// measures to export.
std::optional<std::string> MusicXmlText(const Transcription& work, std::string& cause);

// Writes the score whole through a temporary file renamed over `path`.
// Written bars that begin on no bar line are left out, and said so. False
// after a message naming the file and the cause.
[[nodiscard]] bool ExportMusicXml(const std::string& path, const Transcription& work, MessageSink& sink);

}  // namespace harkwell
