#pragma once

#include "common/Shell.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace harkwell {

// The score editors Input Score may open the exported score in, first choice first.
enum class ScoreEditorKind { Companion, MuseScore, MuseScoreFlatpak, DesktopDefault };

// How to start one editor on the file.
struct ScoreEditorStart {
    ScoreEditorKind kind;
    std::string program;
    std::vector<std::string> arguments;

    friend bool operator==(const ScoreEditorStart&, const ScoreEditorStart&) = default;
};

// The names MuseScore's program has on the PATH, and its Flatpak.
inline constexpr std::string_view kMuseScoreNames[] = {"mscore", "musescore", "mscore4", "mscore3"};
inline constexpr std::string_view kMuseScoreFlatpak = "org.musescore.MuseScore";

// The executable regular file `name` in the first folder of the search path
// (folders separated by ':') that holds one; none else.
std::optional<std::string> FindOnPath(std::string_view name, std::string_view searchPath);

// Every editor installed that could open `file`, in the order they are
// tried: the companion where it is installed, MuseScore on the PATH, its
// Flatpak when flatpak lists it, and the desktop's default program for the
// file through xdg-open. Without a file (no tune to export) the editors start
// empty and the desktop's choice is left out.
std::vector<ScoreEditorStart> ScoreEditorsFor(Shell& shell, const std::string& file);

enum class ScoreEditorOutcome { Started, NoneInstalled, NoneStarted };

// Starts the first editor that will start. With `tried`, the editors that
// were tried, in order.
ScoreEditorOutcome OpenInScoreEditor(Shell& shell, const std::string& file,
                                     std::vector<ScoreEditorStart>* tried = nullptr);

// Where Input Score puts the exported score: beside the tune's work file in
// the work folder, named as it is with ".musicxml" in place of ".json" (the
// tune's file name when the work has no file), so that it outlives the program.
std::string ExportedScorePath(const std::string& workFolder, const std::string& workFilePath,
                              const std::string& tunePath);

}  // namespace harkwell
