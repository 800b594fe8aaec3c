/*
 * Picks an export format from a file name's extension and sends the export to the MusicXML or the
 * MIDI writer.
 */
#include "transcription/ScoreExport.h"

#include "transcription/MidiFileExport.h"
#include "transcription/MusicXmlExport.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace harkwell {

std::optional<ScoreFileFormat> ScoreFileFormatOf(const std::string& path)
{
    // The extension is lowercased first, so "Tune.MID" gives ".mid" and MIDI; a name with no known
    // extension gives none.
    std::string ending = std::filesystem::path(path).extension().string();
    std::transform(ending.begin(), ending.end(), ending.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (ending == ".musicxml" || ending == ".xml") return ScoreFileFormat::MusicXml;
    if (ending == ".mid" || ending == ".midi") return ScoreFileFormat::Midi;
    return std::nullopt;
}

bool ExportScore(const std::string& path, ScoreFileFormat format, const Transcription& work, MessageSink& sink)
{
    // Any format other than MusicXml goes to the MIDI writer.
    return format == ScoreFileFormat::MusicXml ? ExportMusicXml(path, work, sink) : ExportMidiFile(path, work, sink);
}

}  // namespace harkwell
