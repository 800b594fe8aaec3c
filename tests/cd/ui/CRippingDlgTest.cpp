/*
 * Drives the ripping dialog with a simulated two-track drive, a scripted save prompt and a
 * recording message sink, checking its lists, button captions, status, tick counter and final
 * result. A ReadGate parks the worker's reads from a chosen block so the test can press buttons,
 * close or destroy the dialog while a rip is truly in progress, then release it. The main-window
 * tests open the dialog through the load-CD command and answer it as a modal, checking that only a
 * successful rip loads a tune.
 */
#include "cd/ui/CRippingDlg.h"

#include "app/CommandTable.h"
#include "app/ui/MainWindowFixture.h"
#include "fakes/ModalWatcher.h"
#include "fakes/RecordingMessageSink.h"
#include "fakes/ScriptedFilePrompt.h"
#include "fakes/SimulatedCdDrive.h"
#include "fakes/TempDir.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QTest>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace harkwell {
namespace {

using testing::RecordingMessageSink;
using testing::ScriptedFilePrompt;
using testing::SimulatedCdDrive;
using testing::SimulatedDisc;
using testing::TempDir;

// Holds the drive's reads from a frame on until the test lets them go, so
// that the test can act while an extraction runs.
class ReadGate {
public:
    // Reads before lba pass through; the first at or past it marks the gate reached and waits, as
    // does every later read until Open.
    void HoldFrom(SimulatedCdDrive& drive, std::uint32_t lba)
    {
        drive.onRead = [this, lba](std::uint32_t read) {
            if (read < lba) return;
            std::unique_lock lock(mutex_);
            reached_ = true;
            // The predicate makes the wait ignore spurious wakeups and return at once if Open
            // already ran.
            opened_.wait(lock, [this] { return open_; });
        };
    }
    bool Reached()
    {
        std::lock_guard lock(mutex_);
        return reached_;
    }
    void Open()
    {
        {
            std::lock_guard lock(mutex_);
            // open_ is set under the lock before notifying, so a read that checks the predicate
            // cannot miss the release.
            open_ = true;
        }
        opened_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable opened_;
    bool reached_ = false;
    bool open_ = false;
};

class CRippingDlgTest : public ::testing::Test {
protected:
    std::unique_ptr<CRippingDlg> Open()
    {
        auto dialog = std::make_unique<CRippingDlg>(nullptr, reader_, messages_, prompt_);
        dialog->show();
        return dialog;
    }

    // Waits up to 10000 ms while Qt events keep being processed, so the worker's completion can
    // reach the dialog.
    static bool WaitFor(const std::function<bool()>& done) { return QTest::qWaitFor(done, 10000); }

    // Track 0 covers blocks 0..99 and track 1 blocks 100..299.
    SimulatedCdDrive drive_{SimulatedDisc({{100, true}, {200, true}})};
    CdReader reader_{drive_};
    RecordingMessageSink messages_;
    ScriptedFilePrompt prompt_;
    TempDir dir_;
    ReadGate gate_;
};

TEST_F(CRippingDlgTest, ListsTheDrivesAndTracks)
{
    auto dialog = Open();
    ASSERT_EQ(dialog->Drives()->count(), 1);
    EXPECT_EQ(dialog->Drives()->itemText(0), "/dev/sr0");
    ASSERT_EQ(dialog->Tracks()->count(), 2);
    EXPECT_EQ(dialog->Tracks()->item(1)->text(), QString::fromUtf8("トラック02"));
    EXPECT_EQ(dialog->ButtonCaption(CRippingDlg::kRipping), "  Ripping");
    EXPECT_TRUE(messages_.messages.empty());

    dialog->Press(CRippingDlg::kRipping);
    // Ripping with no track selected only reports kSelectTrack and never asks for a file name.
    EXPECT_EQ(messages_.Texts(), std::vector<std::string>{cd_text::kSelectTrack});
    EXPECT_TRUE(prompt_.saveRequests.empty());

    drive_.disc.reset();
    // Refreshing without a disc clears the track list and reports kNoDisc.
    dialog->Press(CRippingDlg::kUpdateInfo);
    EXPECT_EQ(dialog->Tracks()->count(), 0);
    EXPECT_EQ(messages_.Texts().back(), cd_text::kNoDisc);
}

TEST_F(CRippingDlgTest, WithoutDrivesSaysSoAndIgnoresRipping)
{
    drive_.present = false;
    auto dialog = Open();
    EXPECT_EQ(messages_.Texts(), std::vector<std::string>{cd_text::kNoDrive});
    dialog->Press(CRippingDlg::kRipping);
    // With no drive the Ripping button starts nothing and asks nothing, and adds no message beyond
    // kNoDrive.
    EXPECT_FALSE(dialog->Ripping());
    EXPECT_TRUE(prompt_.saveRequests.empty());
    EXPECT_EQ(messages_.messages.size(), 1u);
}

TEST_F(CRippingDlgTest, RipsTheTrackAndClosesWithItsFile)
{
    const std::string path = dir_.File("rip.wav");
    prompt_.saveAnswer = path;
    // Block 150 is frame 50 of track 1, so the rip is held mid-track.
    gate_.HoldFrom(drive_, 150);
    auto dialog = Open();
    dialog->Tracks()->setCurrentRow(1);
    dialog->Press(CRippingDlg::kRipping);
    ASSERT_EQ(prompt_.saveRequests.size(), 1u);
    EXPECT_EQ(prompt_.saveRequests[0].defaultExtension, "wav");
    EXPECT_EQ(dialog->ButtonCaption(CRippingDlg::kRipping), "   Stop");
    EXPECT_EQ(dialog->Status()->text(), QString::fromUtf8(cd_text::kRipping));
    ASSERT_TRUE(WaitFor([&] { return gate_.Reached(); }));

    // The tick counter runs, and the dialog will not close while ripping.
    ASSERT_TRUE(WaitFor([&] { return !dialog->Ticks()->text().isEmpty(); }));
    // Only the length of the tick text is checked, since its value depends on timing.
    EXPECT_EQ(dialog->Ticks()->text().size(), 4);
    dialog->Press(CRippingDlg::kClose);
    dialog->reject();
    EXPECT_TRUE(dialog->isVisible());
    // Both the Close press and reject are refused while ripping, each adding one kRipping message.
    EXPECT_EQ(messages_.Texts(), (std::vector<std::string>{cd_text::kRipping, cd_text::kRipping}));

    gate_.Open();
    // On success the dialog closes itself as accepted, without another press.
    ASSERT_TRUE(WaitFor([&] { return !dialog->isVisible(); }));
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(dialog->RippedPath(), path);
    EXPECT_EQ(messages_.Texts().back(), cd_text::kRipSucceeded);
    EXPECT_TRUE(dialog->Ticks()->text().isEmpty());
    const auto file = testing::ReadBytes(path);
    // 46 header bytes plus track 1's 200 frames.
    ASSERT_EQ(file.size(), 46u + 200u * kFrameBytes);
    EXPECT_TRUE(std::equal(file.begin() + 46, file.end(), drive_.disc->TrackBytes(1).begin()));
}

TEST_F(CRippingDlgTest, AStoppedRipSaysSoLeavesTheTargetAsItWasAndLoadsNothing)
{
    const std::string path = dir_.File("rip.wav");
    testing::WriteBytes(path, {'o', 'l', 'd'});
    prompt_.saveAnswer = path;
    gate_.HoldFrom(drive_, 150);
    auto dialog = Open();
    dialog->Tracks()->setCurrentRow(1);
    dialog->Press(CRippingDlg::kRipping);
    ASSERT_TRUE(WaitFor([&] { return gate_.Reached(); }));
    // A second press of the same button stops the rip; caption and status change at once, before
    // the worker ends.
    dialog->Press(CRippingDlg::kRipping);
    EXPECT_EQ(dialog->ButtonCaption(CRippingDlg::kRipping), "  Ripping");
    EXPECT_EQ(dialog->Status()->text(), QString::fromUtf8(cd_text::kRipStopped));
    gate_.Open();
    // The worker ends after the piece it was reading, and its end reaches the dialog.
    ASSERT_TRUE(WaitFor([&] { return !dialog->TickTimer().isActive(); }));
    EXPECT_TRUE(dialog->isVisible()) << "nothing to load";
    EXPECT_TRUE(dialog->RippedPath().empty());
    EXPECT_TRUE(messages_.messages.empty()) << "neither a success nor a failure";
    EXPECT_EQ(dialog->Status()->text(), QString::fromUtf8(cd_text::kRipStopped));
    EXPECT_EQ(testing::ReadBytes(path), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
    dialog->Press(CRippingDlg::kClose);
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(CRippingDlgTest, CancelledSaveAndFailedReadEndAbnormally)
{
    auto dialog = Open();
    dialog->Tracks()->setCurrentRow(0);
    // saveAnswer is unset here, so the prompt returns no name and the rip reports kNoFileName and
    // then kRipFailed.
    dialog->Press(CRippingDlg::kRipping);  // the save prompt is cancelled
    ASSERT_TRUE(WaitFor([&] { return !dialog->Ripping(); }));
    EXPECT_EQ(messages_.Texts(), (std::vector<std::string>{cd_text::kNoFileName, cd_text::kRipFailed}));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->RippedPath().empty());

    messages_.messages.clear();
    prompt_.saveAnswer = dir_.File("rip.wav");
    // Frame 50 of track 0 fails to read, so the second rip fails after its file name is given.
    drive_.mediaErrors = {50};
    dialog->Press(CRippingDlg::kRipping);
    ASSERT_TRUE(WaitFor([&] { return !dialog->Ripping(); }));
    EXPECT_EQ(messages_.Texts(), std::vector<std::string>{cd_text::kRipFailed});
    EXPECT_TRUE(dialog->RippedPath().empty());
    EXPECT_EQ(dialog->ButtonCaption(CRippingDlg::kRipping), "  Ripping");
    dialog->Press(CRippingDlg::kClose);
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(CRippingDlgTest, ClosingWhileRippingStopsAndJoinsTheWorker)
{
    prompt_.saveAnswer = dir_.File("rip.wav");
    // Block 10 lies within the first piece's blocks, so the worker is held in its first piece.
    gate_.HoldFrom(drive_, 10);
    auto dialog = Open();
    dialog->Tracks()->setCurrentRow(0);
    dialog->Press(CRippingDlg::kRipping);
    ASSERT_TRUE(WaitFor([&] { return gate_.Reached(); }));
    gate_.Open();
    // The gate was opened first, so destroying the dialog must stop and join a worker that is free
    // to run.
    dialog.reset();  // must not crash nor leave the worker behind
    EXPECT_EQ(drive_.OpenHandles(), 0);
}

class LoadCdTest : public testing::MainWindowFixture {};

TEST_F(LoadCdTest, LoadsTheRippedTrackAsTheTune)
{
    auto window = Start();
    prompt_.saveAnswer = dir_.File("cd.wav");
    bool ran = false;
    // The callback runs once the ripping dialog is shown modally by the load-CD command.
    testing::AnswerNextModal<CRippingDlg>([&](CRippingDlg* ripping) {
        ran = true;
        ripping->Tracks()->setCurrentRow(1);
        ripping->Press(CRippingDlg::kRipping);
    });
    // Click returns after the modal dialog closes, so the loaded tune can be checked straight
    // away.
    testing::Click(window->ButtonHost(command::kLoadCd));
    EXPECT_TRUE(ran);
    EXPECT_TRUE(window->TuneLoaded());
    EXPECT_EQ(messages_.Texts().back(), cd_text::kRipSucceeded);
}

TEST_F(LoadCdTest, CancelledRippingLeavesNoTune)
{
    auto window = Start();
    // Closing without a rip rejects the dialog, so the window must load nothing.
    testing::AnswerNextModal<CRippingDlg>([&](CRippingDlg* ripping) { ripping->Press(CRippingDlg::kClose); });
    testing::Click(window->ButtonHost(command::kLoadCd));
    EXPECT_FALSE(window->TuneLoaded());
}

}  // namespace
}  // namespace harkwell
