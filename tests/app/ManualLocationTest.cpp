/*
 * Checks where the program looks for its data and its HTML manual, and how Help opens the manual.
 * DataFoldersFor lists the program's own folder, then share/harkwell beside that folder's parent,
 * then the system's share/harkwell. FindManual takes the first folder holding manual/index.htm as
 * a file. OpenManual finds the page through the shell's data folders and hands its file URL to the
 * browser. When it cannot, OpenManual returns false and fills in a text for the user.
 */
#include "app/InstallLayout.h"
#include "app/ManualLocation.h"

#include "fakes/RecordingShell.h"
#include "fakes/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace harkwell {
namespace {

using testing::RecordingShell;
using testing::TempDir;

// Puts a small index page where FindManual looks for it under the given folder.
void PutManual(const std::filesystem::path& folder)
{
    std::filesystem::create_directories(folder / "manual");
    testing::WriteBytes((folder / kManualIndex).string(), {'<', 'p', '>'});
}

TEST(InstallLayoutTest, BesideTheProgramThenItsPrefixThenTheSystem)
{
    // A build tree follows the same rule as an install: one folder up, then share/harkwell.
    EXPECT_EQ(DataFoldersFor("/home/u/harkwell/build/src/app"),
              (std::vector<std::string>{"/home/u/harkwell/build/src/app", "/home/u/harkwell/build/src/share/harkwell",
                                        "/usr/share/harkwell"}));
    EXPECT_EQ(DataFoldersFor("/tmp/root/usr/bin"),
              (std::vector<std::string>{"/tmp/root/usr/bin", "/tmp/root/usr/share/harkwell", "/usr/share/harkwell"}));
    // With no known program folder, only the system folder is left.
    EXPECT_EQ(DataFoldersFor(""), (std::vector<std::string>{"/usr/share/harkwell"}));
}

TEST(InstallLayoutTest, TheRunningProgramsFolderHoldsThisTest)
{
    // The folder comes from the running test program itself, so it must exist and be absolute.
    const std::string folder = RunningProgramFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_TRUE(std::filesystem::path(folder).is_absolute());
}

TEST(ManualLocationTest, FileUrlsEncodeWhatAnAddressCannotCarry)
{
    EXPECT_EQ(FileUrl("/usr/share/harkwell/manual/index.htm"), "file:///usr/share/harkwell/manual/index.htm");
    // Space, hash and percent are percent-encoded, and ü becomes its two UTF-8 bytes.
    EXPECT_EQ(FileUrl("/home/a b/#1%/ü.htm"), "file:///home/a%20b/%231%25/%C3%BC.htm");
}

TEST(ManualLocationTest, TheFirstFolderWithTheManualWins)
{
    TempDir dir;
    const auto first = dir.Path() / "first";
    const auto second = dir.Path() / "second";
    PutManual(second);
    // A folder named like the page is not the page.
    std::filesystem::create_directories(first / kManualIndex);
    // first holds only a folder named like the page, so second wins.
    EXPECT_EQ(FindManual({first.string(), second.string()}), (second / kManualIndex).string());
    PutManual(dir.Path() / "third");
    EXPECT_EQ(FindManual({(dir.Path() / "third").string(), second.string()}),
              (dir.Path() / "third" / kManualIndex).string());
    // With no folder holding the page, the result is nullopt.
    EXPECT_EQ(FindManual({first.string()}), std::nullopt);
}

TEST(ManualLocationTest, HelpOpensTheIndexPageInTheBrowser)
{
    TempDir dir;
    PutManual(dir.Path() / "share");
    RecordingShell shell;
    // The missing folder comes first, to show that a folder without the manual is passed over.
    shell.dataFolders = {(dir.Path() / "missing").string(), (dir.Path() / "share").string()};
    std::string why;
    EXPECT_TRUE(OpenManual(shell, why));
    EXPECT_EQ(shell.urls, std::vector<std::string>{FileUrl((dir.Path() / "share" / kManualIndex).string())});
    EXPECT_EQ(why, "");
}

// What the user is told when the manual cannot be shown: where it is looked
// for, or where it lies and what to install.
TEST(ManualLocationTest, WithoutAManualOrABrowserTheUserIsToldWhereAndWhatToInstall)
{
    TempDir dir;
    PutManual(dir.Path() / "share");
    const std::string index = (dir.Path() / "share" / kManualIndex).string();
    struct Case {
        const char* name;
        bool manual, browser, opens;
        std::string said;
    };
    // The no-manual text lists each searched folder on its own line. The other two texts give the
    // index page's path, so the user can open it by hand.
    const Case cases[] = {
        {"no manual", false, true, true,
         "The manual was not found. It is looked for as manual/index.htm in:\n" + (dir.Path() / "a").string() +
             "\n/nowhere/harkwell\nInstall Harkwell again to have it back."},
        {"no browser", true, false, true,
         "The manual cannot be shown: this desktop has no web browser. Install a web browser (the package "
         "firefox-esr, say), or open this file in one:\n" + index},
        {"the browser fails", true, true, false,
         "The web browser could not be started to show the manual. Install a web browser (the package "
         "firefox-esr, say), or open this file in one:\n" + index},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingShell shell;
        shell.dataFolders = c.manual ? std::vector<std::string>{(dir.Path() / "share").string()}
                                     : std::vector<std::string>{(dir.Path() / "a").string(), "/nowhere/harkwell"};
        shell.hasWebBrowser = c.browser;
        shell.opens = c.opens;
        std::string why;
        // OpenManual fails in all three cases, including the browser that does not start.
        EXPECT_FALSE(OpenManual(shell, why));
        EXPECT_EQ(why, c.said);
        // Only a browser that is there is handed a URL, and only when the manual was found.
        EXPECT_EQ(shell.urls.size(), c.browser && c.manual ? 1u : 0u) << "nothing is handed to a program that is no browser";
    }
}

}  // namespace
}  // namespace harkwell
