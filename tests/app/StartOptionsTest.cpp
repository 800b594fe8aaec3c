/*
 * Checks the start-up option parser, the choice of the data home folder from a base-directory
 * value and a home value, and the step that creates and enters the work folder. The parser's
 * result carries flags, a language and an error text, and the folder tests rely on the process
 * working directory, which the fixture saves and restores around each test.
 */
#include "app/StartOptions.h"

#include "fakes/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <unistd.h>

namespace harkwell {
namespace {

TEST(StartOptionsTest, OptionsAreReadAndAWrongOneIsNamed)
{
    // With no arguments nothing is switched on and the error text stays empty.
    EXPECT_FALSE(ParseStartOptions({}).dataHome);
    EXPECT_EQ(ParseStartOptions({}).error, "");
    // Flags may come in any order and each sets its own field.
    const StartOptions both = ParseStartOptions({"--self-check", "--data-home"});
    EXPECT_TRUE(both.dataHome);
    EXPECT_TRUE(both.selfCheck);
    EXPECT_TRUE(ParseStartOptions({"--help"}).usage);
    // A word that is not an option is refused even after a valid one, and the error quotes it
    // after "unknown option: ".
    EXPECT_EQ(ParseStartOptions({"--data-home", "tune.wav"}).error, "unknown option: tune.wav");
    // The language may follow as the next word or after an equals sign, and other options can
    // follow it.
    EXPECT_EQ(ParseStartOptions({"--lang", "en", "--data-home"}).language, "en");
    EXPECT_EQ(ParseStartOptions({"--lang=ja"}).language, "ja");
    // A missing value, an unsupported value and an empty value after the equals sign all give the
    // same error.
    for (const auto& wrong : {std::vector<std::string>{"--lang"}, {"--lang", "fr"}, {"--lang="}})
        EXPECT_EQ(ParseStartOptions(wrong).error, "--lang takes ja or en");
}

TEST(StartOptionsTest, TheDataHomeFollowsTheBaseDirectoryRules)
{
    // An absolute first value gets "/harkwell" appended, while a null, empty or relative one falls
    // back to the home value plus "/.local/share/harkwell".
    EXPECT_EQ(DataHomeFolder("/x/data", "/home/u"), "/x/data/harkwell");
    EXPECT_EQ(DataHomeFolder(nullptr, "/home/u"), "/home/u/.local/share/harkwell");
    EXPECT_EQ(DataHomeFolder("", "/home/u"), "/home/u/.local/share/harkwell");
    EXPECT_EQ(DataHomeFolder("relative/data", "/home/u"), "/home/u/.local/share/harkwell");
    // When neither value gives an absolute folder the result is the empty string, which the
    // folder-entering tests treat as "no folder".
    EXPECT_EQ(DataHomeFolder(nullptr, nullptr), "");
    EXPECT_EQ(DataHomeFolder(nullptr, "relative"), "");
}

class WorkFolderTest : public ::testing::Test {
protected:
    // EnterWorkFolder changes the process working directory, so it is saved here and restored in
    // TearDown. Without that, later tests would run inside a temporary folder that has already
    // been removed.
    void SetUp() override { ASSERT_NE(getcwd(before_, sizeof before_), nullptr); }
    void TearDown() override { ASSERT_EQ(chdir(before_), 0); }
    // getcwd returns null if the path does not fit in 4096 bytes, and the assertion in SetUp
    // catches that.
    char before_[4096] = {};
    testing::TempDir dir_;
};

TEST_F(WorkFolderTest, TheFolderIsMadeOnFirstStartAndEntered)
{
    // Neither "data" nor "harkwell" exists yet, so entering the folder has to create both levels.
    const std::filesystem::path folder = dir_.Path() / "data" / "harkwell";
    std::string cause;
    ASSERT_TRUE(EnterWorkFolder(folder.string(), cause)) << cause;
    EXPECT_EQ(std::filesystem::current_path(), folder);
    // The second start finds it there.
    ASSERT_TRUE(EnterWorkFolder(folder.string(), cause)) << cause;
    EXPECT_EQ(std::filesystem::current_path(), folder);
}

TEST_F(WorkFolderTest, AFolderThatCannotBeMadeIsRefusedWithItsCause)
{
    // A regular file stands where the parent folder should be, so the folder under it cannot be
    // made.
    testing::WriteBytes(dir_.File("file"), {'x'});
    std::string cause;
    EXPECT_FALSE(EnterWorkFolder(dir_.File("file") + "/harkwell", cause));
    // The cause starts with the refused path followed by ": " and then the system's reason.
    EXPECT_NE(cause.find(dir_.File("file") + "/harkwell: "), std::string::npos) << cause;
    // An empty path is what DataHomeFolder returns when it finds no folder.
    EXPECT_FALSE(EnterWorkFolder("", cause));
    EXPECT_EQ(cause, "neither XDG_DATA_HOME nor HOME names a folder");
    // Neither failure changes the working directory.
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::path(before_));
}

}  // namespace
}  // namespace harkwell
