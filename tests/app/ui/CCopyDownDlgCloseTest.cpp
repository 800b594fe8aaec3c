// Close saves the work before the window goes: a save that fails (a full
// disk) keeps the window and asks whether to try again or quit without it.
#include "app/ui/CCopyDownDlg.h"

#include "app/ui/MainWindowFixture.h"
#include "fakes/ModalWatcher.h"
#include "fakes/MouseActions.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/mount.h>

#include <filesystem>
#include <fstream>

namespace harkwell {
namespace {

using testing::AnswerNextModal;
using testing::Click;

// A work folder on a small file system of its own, filled to the last byte.
class CCopyDownDlgCloseTest : public testing::MainWindowFixture {
protected:
    void SetUp() override
    {
        std::filesystem::create_directory(folder_);
        if (mount("tmpfs", folder_.c_str(), "tmpfs", 0, "size=256k") != 0)
            GTEST_SKIP() << "a file system of its own needs the right to mount one";
        mounted_ = true;
        std::ofstream filler(filler_, std::ios::binary);
        const std::string block(4096, 'x');
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) && filler.flush()) {
        }
    }
    void TearDown() override
    {
        if (mounted_) umount2(folder_.c_str(), MNT_DETACH);
    }

    std::unique_ptr<CCopyDownDlg> StartOnFullDisk()
    {
        auto window = std::make_unique<CCopyDownDlg>(
            AppServices{messages_, prompt_, shell_, waveOut_, midiOut_, renderer_, timers_, cdDrive_, decoder_}, folder_);
        window->show();
        return window;
    }

    // Close, answered with `button` once the question shows what failed.
    std::string CloseAnswering(CCopyDownDlg& window, const QString& button, bool freeSpace)
    {
        std::string asked;
        AnswerNextModal<QMessageBox>([&](QMessageBox* box) {
            asked = box->text().toStdString();
            if (freeSpace) std::filesystem::remove(filler_);
            for (QAbstractButton* choice : box->buttons())
                if (choice->text() == button) choice->click();
        });
        Click(window.ButtonHost(0));  // Close
        // Close waits a moment before it saves.
        for (int waited = 0; window.isVisible() && waited < 10000; waited += 10) QTest::qWait(10);
        EXPECT_FALSE(window.isVisible());
        return asked;
    }

    std::string folder_ = dir_.File("small");
    std::string filler_ = folder_ + "/filler";
    bool mounted_ = false;
};

TEST_F(CCopyDownDlgCloseTest, AFullDiskAtCloseKeepsTheWindowUntilTheUserFreesSpaceAndTriesAgain)
{
    auto window = StartOnFullDisk();
    const std::string asked = CloseAnswering(*window, QStringLiteral("Try again"), true);
    EXPECT_NE(asked.find(folder_ + "/line.dat: No space left on device"), std::string::npos) << asked;
    EXPECT_TRUE(messages_.messages.empty()) << "one question, not a box for each file";
    EXPECT_TRUE(window->WorkSaved());
    EXPECT_EQ(std::filesystem::file_size(folder_ + "/setup.ini"), 4376u);
    EXPECT_EQ(std::filesystem::file_size(folder_ + "/line.dat"), 12u);
    window.reset();
    EXPECT_TRUE(messages_.messages.empty()) << "nothing is written after the close";
}

TEST_F(CCopyDownDlgCloseTest, QuittingWithoutSavingEndsTheRunAsOneThatCouldNotSave)
{
    auto window = StartOnFullDisk();
    const std::string asked = CloseAnswering(*window, QStringLiteral("Quit without saving"), false);
    EXPECT_NE(asked.find("No space left on device"), std::string::npos) << asked;
    EXPECT_FALSE(window->WorkSaved());
    window.reset();
    EXPECT_TRUE(messages_.messages.empty());
    EXPECT_FALSE(std::filesystem::exists(folder_ + "/setup.ini"));
}

// Another copy works in the folder: this one reads the work and writes nothing.
class CCopyDownDlgBesideAnotherCopyTest : public testing::MainWindowFixture {};

TEST_F(CCopyDownDlgBesideAnotherCopyTest, ReadsTheWorkAndLeavesTheWorkFilesAsTheyAre)
{
    auto window = Start();
    window->KeepWorkFilesAsTheyAre();
    Click(window->ButtonHost(0));  // Close
    for (int waited = 0; window->isVisible() && waited < 10000; waited += 10) QTest::qWait(10);
    EXPECT_FALSE(window->isVisible());
    window.reset();
    EXPECT_FALSE(std::filesystem::exists(dir_.File("setup.ini")));
    EXPECT_FALSE(std::filesystem::exists(dir_.File("line.dat")));
}

}  // namespace
}  // namespace harkwell
