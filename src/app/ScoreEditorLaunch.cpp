/*
 * Finds an external program to open an exported score in and starts it. FindOnPath looks up a bare
 * program name in a colon-separated search path. ScoreEditorsFor uses it, together with the
 * shell's queries, to list candidate starts in a fixed order. OpenInScoreEditor tries those
 * candidates in that order until the shell starts one. ExportedScorePath chooses the path the
 * exported score is written to.
 */
#include "app/ScoreEditorLaunch.h"

#include "app/CompanionLocator.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include <unistd.h>

namespace harkwell {

std::optional<std::string> FindOnPath(std::string_view name, std::string_view searchPath)
{
    // Only bare names are looked up: an empty name, or one holding a slash, finds nothing.
    if (name.empty() || name.find('/') != std::string_view::npos) return std::nullopt;
    // The bound is inclusive so that the entry after the last colon is read too; when no colon is
    // left, colon equals the size, from becomes size + 1 and the loop ends. For example,
    // "/bin:/usr/bin" yields "/bin", then "/usr/bin".
    for (std::size_t from = 0; from <= searchPath.size();) {
        const std::size_t colon = std::min(searchPath.find(':', from), searchPath.size());
        const std::string_view folder = searchPath.substr(from, colon - from);
        from = colon + 1;
        // An empty entry is the current folder to a shell; a program opened from the desktop has none worth trusting.
        if (folder.empty()) continue;
        const std::filesystem::path candidate = std::filesystem::path(folder) / name;
        std::error_code error;
        // A folder with its execute bit set and a file that cannot be run are both passed over;
        // the error code keeps an unreadable folder from throwing.
        if (std::filesystem::is_regular_file(candidate, error) && access(candidate.c_str(), X_OK) == 0)
            return candidate.string();
    }
    return std::nullopt;
}

std::vector<ScoreEditorStart> ScoreEditorsFor(Shell& shell, const std::string& file)
{
    std::vector<ScoreEditorStart> editors;
    // Without a file an editor starts empty; the desktop has nothing to open then.
    const std::vector<std::string> given = file.empty() ? std::vector<std::string>{} : std::vector<std::string>{file};
    if (const auto companion = FindCompanion(shell.ProgramsFolder()))
        editors.push_back({ScoreEditorKind::Companion, *companion, given});
    const std::string searchPath = shell.SearchPath();
    for (const std::string_view name : kMuseScoreNames)
        if (const auto program = FindOnPath(name, searchPath)) {
            editors.push_back({ScoreEditorKind::MuseScore, *program, given});
            // Only the first MuseScore name found is listed.
            break;
        }
    if (const auto flatpak = FindOnPath("flatpak", searchPath)) {
        const std::vector<std::string> apps = shell.FlatpakApps();
        // The Flatpak is offered only when flatpak itself is on the path and lists the app id; the
        // file, if any, follows "run" and the id.
        if (std::find(apps.begin(), apps.end(), kMuseScoreFlatpak) != apps.end()) {
            std::vector<std::string> arguments{"run", std::string(kMuseScoreFlatpak)};
            arguments.insert(arguments.end(), given.begin(), given.end());
            editors.push_back({ScoreEditorKind::MuseScoreFlatpak, *flatpak, std::move(arguments)});
        }
    }
    // The desktop's default program needs a file to choose by, so without one it is left out.
    if (const auto opener = FindOnPath("xdg-open", searchPath); opener && !file.empty() && shell.HasDefaultProgramFor(file))
        editors.push_back({ScoreEditorKind::DesktopDefault, *opener, {file}});
    return editors;
}

ScoreEditorOutcome OpenInScoreEditor(Shell& shell, const std::string& file, std::vector<ScoreEditorStart>* tried)
{
    const std::vector<ScoreEditorStart> editors = ScoreEditorsFor(shell, file);
    // NoneInstalled means no candidate was found; NoneStarted means every candidate was tried and
    // the shell started none.
    if (editors.empty()) return ScoreEditorOutcome::NoneInstalled;
    for (const ScoreEditorStart& editor : editors) {
        if (tried != nullptr) tried->push_back(editor);
        // Each editor is recorded in `tried` before its start is attempted, so the one that
        // started is recorded as well.
        if (shell.StartProgram(editor.program, editor.arguments)) return ScoreEditorOutcome::Started;
    }
    return ScoreEditorOutcome::NoneStarted;
}

std::string ExportedScorePath(const std::string& workFolder, const std::string& workFilePath,
                              const std::string& tunePath)
{
    // For example, the work file "tunes/song.json" gives "song.musicxml"; with no work file, the
    // tune "a/take.wav" gives "take.musicxml". A work file with another extension keeps its name
    // as it is.
    std::filesystem::path name = std::filesystem::path(workFilePath.empty() ? tunePath : workFilePath).filename();
    if (workFilePath.empty() || name.extension() == ".json") name.replace_extension(".musicxml");
    // Falls back when the chosen path ends in no file name.
    if (name.empty()) name = "score.musicxml";
    return (std::filesystem::path(workFolder) / name).string();
}

}  // namespace harkwell
