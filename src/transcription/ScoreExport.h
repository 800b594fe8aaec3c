#pragma once

#include "common/MessageSink.h"
#include "transcription/Transcription.h"

#include <optional>
#include <string>

namespace harkwell {

// The files the score is exported as: a MusicXML 4.0 score or a standard MIDI file of type 1.
enum class ScoreFileFormat { MusicXml, Midi };

// The format a file's name asks for by its ending (".musicxml" or ".xml";
// ".mid" or ".midi"; in any case), or none.
std::optional<ScoreFileFormat> ScoreFileFormatOf(const std::string& path);

// Writes the work in the format through a temporary file renamed over
// `path`, so that a failed write leaves any file there as it was. False
// after a message naming the file and the cause.
[[nodiscard]] bool ExportScore(const std::string& path, ScoreFileFormat format, const Transcription& work,
                               MessageSink& sink);

}  // namespace harkwell
