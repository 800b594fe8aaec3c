/*
 * Tests PATH lookup, the ordered list of score editors and the launch fallback. A fixture builds
 * program folders in a temporary directory, and a RecordingShell's fields stand in for the
 * desktop: programs folder, search path, installed Flatpak apps, a default program, and programs
 * that refuse to start. ScoreEditorsFor turns that state into ScoreEditorStart entries.
 * OpenInScoreEditor walks those entries until one starts.
 */
#include "app/ScoreEditorLaunch.h"

#include "app/CompanionLocator.h"

#include "fakes/RecordingShell.h"
#include "fakes/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>

namespace harkwell {
namespace {

namespace fs = std::filesystem;
using testing::RecordingShell;
using testing::TempDir;

constexpr const char* kScore = "/home/u/work/tune.musicxml";

// Folders of programs for a fake PATH: each program an executable script.
class ScoreEditorLaunchTest : public ::testing::Test {
protected:
    // Writes a shell-script header as the program and returns its full path; the folder is created
    // on demand, so several programs can share one folder.
    std::string Install(const std::string& folder, const std::string& name, bool executable = true)
    {
        fs::create_directories(dir_.Path() / folder);
        const fs::path program = dir_.Path() / folder / name;
        testing::WriteBytes(program.string(), {'#', '!', '/', 'b', 'i', 'n', '/', 's', 'h', '\n'});
        // owner_all includes execute, while the read/write-only form makes a file that exists but
        // cannot be run.
        fs::permissions(program, executable ? fs::perms::owner_all : fs::perms::owner_read | fs::perms::owner_write);
        return program.string();
    }
    std::string Folder(const std::string& folder) const { return (dir_.Path() / folder).string(); }

    TempDir dir_;
};

// a:b:c finds b because the copy in a cannot run, and a alone finds nothing. Leading empty entries
// in "::c" still let the search reach c. A directory named like the program does not count. An
// empty PATH finds nothing, and so does a name containing a slash even though that subpath exists
// under the searched folder.
TEST_F(ScoreEditorLaunchTest, AProgramIsFoundInTheFirstFolderOfThePathThatHoldsItRunnable)
{
    const std::string inA = Install("a", "mscore3", false);  // not executable
    const std::string inB = Install("b", "mscore3");
    const std::string inC = Install("c", "mscore3");
    fs::create_directories(dir_.Path() / "d" / "musescore");  // a folder of the name
    struct Case {
        std::string name;
        std::string path;
        std::optional<std::string> found;
    };
    for (const Case& c : {Case{"mscore3", Folder("a") + ":" + Folder("b") + ":" + Folder("c"), inB},
                          Case{"mscore3", "::" + Folder("c"), inC}, Case{"mscore3", Folder("a"), std::nullopt},
                          Case{"musescore", Folder("d"), std::nullopt}, Case{"mscore3", "", std::nullopt},
                          Case{"b/mscore3", dir_.Path().string(), std::nullopt}})
        EXPECT_EQ(FindOnPath(c.name, c.path), c.found) << c.name << " on " << c.path;
    (void)inA;
}

TEST_F(ScoreEditorLaunchTest, EditorsComeInTheirOrderOfPreference)
{
    // The companion under the programs folder.
    const fs::path companion = dir_.Path() / "opt" / kCompanionFolder / "2.0" / kCompanionProgram;
    // The companion lies at programs folder / kCompanionFolder / a version folder /
    // kCompanionProgram, which the shell's programsFolder must point at.
    fs::create_directories(companion.parent_path());
    testing::WriteBytes(companion.string(), {'#', '!'});
    fs::permissions(companion, fs::perms::owner_all);
    const std::string mscore = Install("bin1", "mscore");
    // mscore4 sits beside mscore yet appears in no expected list.
    const std::string mscore4 = Install("bin1", "mscore4");
    const std::string mscore3 = Install("bin2", "mscore3");
    const std::string flatpak = Install("bin3", "flatpak");
    const std::string xdgOpen = Install("bin3", "xdg-open");
    using K = ScoreEditorKind;
    // The companion and the desktop default take the score as their only argument; the Flatpak
    // gets "run", the app id and then the score.
    const ScoreEditorStart companionStart{K::Companion, companion.string(), {kScore}};
    const ScoreEditorStart flatpakStart{K::MuseScoreFlatpak, flatpak, {"run", "org.musescore.MuseScore", kScore}};
    const ScoreEditorStart desktopStart{K::DesktopDefault, xdgOpen, {kScore}};
    struct Case {
        const char* what;
        bool companion;
        std::string path;
        std::vector<std::string> flatpakApps;
        bool defaultProgram;
        std::vector<ScoreEditorStart> editors;
    };
    const std::vector<std::string> withMuseScore{"org.gnome.Gedit", "org.musescore.MuseScore"};
    // The expected order is companion, MuseScore, Flatpak, desktop default. mscore wins over
    // mscore3 even when mscore3's folder comes first on PATH. The Flatpak is listed only when the
    // app id is installed and flatpak is on PATH. The desktop default needs both a default program
    // and xdg-open on PATH, so "nothing" with an empty PATH lists none.
    const Case cases[] = {
        {"everything", true, Folder("bin1") + ":" + Folder("bin2") + ":" + Folder("bin3"), withMuseScore, true,
         {companionStart, {K::MuseScore, mscore, {kScore}}, flatpakStart, desktopStart}},
        {"mscore, wherever it is, before mscore3", false, Folder("bin2") + ":" + Folder("bin1"), {}, true,
         {{K::MuseScore, mscore, {kScore}}}},
        {"only mscore3", false, Folder("bin2"), {}, false, {{K::MuseScore, mscore3, {kScore}}}},
        {"flatpak without MuseScore", false, Folder("bin3"), {"org.gnome.Gedit"}, false, {}},
        {"the Flatpak", false, Folder("bin3"), withMuseScore, false, {flatpakStart}},
        {"the desktop's choice", false, Folder("bin3"), {}, true, {desktopStart}},
        {"a choice but no xdg-open", false, Folder("bin2"), {}, true, {{K::MuseScore, mscore3, {kScore}}}},
        {"nothing", false, "", withMuseScore, true, {}},
    };
    for (const Case& c : cases) {
        RecordingShell shell;
        // A missing "none" folder gives the shell a programs folder without the companion.
        shell.programsFolder = c.companion ? (dir_.Path() / "opt").string() : Folder("none");
        shell.searchPath = c.path;
        shell.flatpakApps = c.flatpakApps;
        shell.hasDefaultProgram = c.defaultProgram;
        EXPECT_EQ(ScoreEditorsFor(shell, kScore), c.editors) << c.what;
    }
    (void)mscore4;

    // Without a file the editors start empty; the desktop's choice needs one.
    RecordingShell shell;
    shell.programsFolder = (dir_.Path() / "opt").string();
    shell.searchPath = Folder("bin3");
    shell.flatpakApps = withMuseScore;
    shell.hasDefaultProgram = true;
    // With an empty score the companion and the Flatpak lose their score argument, and the desktop
    // default drops out although its conditions hold.
    EXPECT_EQ(ScoreEditorsFor(shell, ""),
              (std::vector<ScoreEditorStart>{{K::Companion, companion.string(), {}},
                                             {K::MuseScoreFlatpak, flatpak, {"run", "org.musescore.MuseScore"}}}));
}

TEST_F(ScoreEditorLaunchTest, AnEditorThatWillNotStartGivesWayToTheNext)
{
    const std::string mscore3 = Install("bin", "mscore3");
    const std::string xdgOpen = Install("bin", "xdg-open");
    RecordingShell shell;
    shell.searchPath = Folder("bin");
    shell.hasDefaultProgram = true;
    // mscore3 is refused, so the attempt falls through to xdg-open; shell.programs records both
    // attempts in order, and the last arguments are the score alone.
    shell.refused = {mscore3};
    EXPECT_EQ(OpenInScoreEditor(shell, kScore), ScoreEditorOutcome::Started);
    EXPECT_EQ(shell.programs, (std::vector<std::string>{mscore3, xdgOpen}));
    EXPECT_EQ(shell.arguments.back(), std::vector<std::string>{kScore});

    shell.refused = {mscore3, xdgOpen};
    std::vector<ScoreEditorStart> tried;
    // When both are refused, the result is NoneStarted and tried receives each start that was
    // attempted.
    EXPECT_EQ(OpenInScoreEditor(shell, kScore, &tried), ScoreEditorOutcome::NoneStarted);
    EXPECT_EQ(tried.size(), 2u);

    RecordingShell bare;
    // A default RecordingShell yields no editors, so nothing is launched and the outcome is
    // NoneInstalled.
    EXPECT_EQ(OpenInScoreEditor(bare, kScore), ScoreEditorOutcome::NoneInstalled);
    EXPECT_TRUE(bare.programs.empty());
}

TEST(ExportedScorePathTest, TheScoreLiesBesideTheWorkFile)
{
    // With a work file, its name with .json swapped for .musicxml gives the score; without one,
    // the tune's stem (song.flac becomes song) goes in the work folder.
    EXPECT_EQ(ExportedScorePath("/w/work", "/w/work/song.wav.0123456789abcdef.json", "/m/song.wav"),
              "/w/work/song.wav.0123456789abcdef.musicxml");
    EXPECT_EQ(ExportedScorePath("/w/work", "", "/m/song.flac"), "/w/work/song.musicxml");
}

}  // namespace
}  // namespace harkwell
