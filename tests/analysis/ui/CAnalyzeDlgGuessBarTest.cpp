// Guess Bar in the analyze dialog: the stretch heard as one bar, its draft
// written over the bar and shown on the staff, taken back with one undo; a
// stretch that is not one bar long is refused, and said so.
#include "analysis/ui/CAnalyzeDlg.h"
#include "score/ui/CLongStaffPicture.h"

#include "analysis/GridRuns.h"
#include "analysis/StruckBars.h"
#include "fakes/MouseActions.h"
#include "fakes/RecordingMessageSink.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <set>

namespace harkwell {
namespace {

using testing::Runs;

class CAnalyzeDlgGuessBarTest : public ::testing::Test {
protected:
    CAnalyzeDlgGuessBarTest()
    {
        bars_.bpm = 120;
        // Notes are {first sixteenth, length in sixteenths, pitch}. Bar one is a single 48 over
        // all sixteen sixteenths. Bar two, sixteenths 16 to 31, holds the chord 60+64 for four,
        // then 67 and 69 for two each, then 72 for eight, which is the run string the tests
        // expect.
        bars_.notes = {{0, 16, 48}, {16, 4, 60}, {16, 4, 64}, {20, 2, 67}, {22, 2, 69}, {24, 8, 72}};
        bars_.Render(2);
        // The dialog reads the tune through this callback, so it sees the bars rendered above.
        dialog_.SetTune([this] { return bars_.Tune(); });
    }

    // The second bar in the dialog, `extra` frames longer than it is.
    void ShowSecondBar(std::int64_t extra = 0)
    {
        // Bar two's frames run from BarFirst(1) up to BarFirst(2). A nonzero extra stretches past
        // that end, so the one-bar check can be tried.
        const auto first = static_cast<std::uint32_t>(bars_.BarFirst(1));
        const auto length = static_cast<std::uint32_t>(bars_.BarFirst(2) - bars_.BarFirst(1) + extra);
        dialog_.ShowStretch({first, length, 44100, {}});
        // The shape is sixteen sixteenths grouped in fours, at the tune's own sixteenth length in
        // frames.
        dialog_.PrepareForStretch(nullptr, BarShape{16, 4, bars_.SixteenthFrames()});
    }

    testing::StruckBars bars_;
    testing::RecordingMessageSink messages_;
    // messages_ collects whatever the dialog reports, so an empty list means nothing was said.
    CAnalyzeDlg dialog_{nullptr, [] { return true; }, messages_};
};

TEST_F(CAnalyzeDlgGuessBarTest, PressingGuessBarWritesTheDraftOnTheStaffAsOneUndoableStep)
{
    std::vector<std::string> kept;
    // Each grid change is kept as a run string; a single entry afterwards shows the whole draft
    // arrived as one change.
    dialog_.SetGridChanged([&](const ScoreGrid& grid) { kept.push_back(Runs(grid)); });
    ShowSecondBar();
    dialog_.show();
    // The dialog is made the active window so the Ctrl+Z key clicks below reach its shortcuts.
    QApplication::setActiveWindow(&dialog_);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog_));
    EXPECT_EQ(dialog_.GuessBarCaption(), "Guess Bar");

    testing::Click(dialog_.GuessBarButtonHost());
    EXPECT_TRUE(messages_.messages.empty());
    EXPECT_EQ(Runs(dialog_.Grid()), "60,64/4 67/2 69/2 72/8");
    EXPECT_EQ(kept, std::vector<std::string>{"60,64/4 67/2 69/2 72/8"}) << "the draft is kept as the user's edits are";
    // A multiset, because the chord puts 60 and 64 at the same time and the staff's note order is
    // not part of the check. Times are ticks of 240 per sixteenth from the bar's start: 67 at
    // sixteenth 4 is 960, 69 at 6 is 1440, and 72 at 8 is 1920.
    std::multiset<std::pair<int, std::int32_t>> shown;
    for (const CLongStaffPicture::Note& note : dialog_.Staff().Notes(0)) shown.insert({note.pitch, note.time});
    const std::multiset<std::pair<int, std::int32_t>> drafted{{60, 0}, {64, 0}, {67, 960}, {69, 1440}, {72, 1920}};
    EXPECT_EQ(shown, drafted) << "the staff shows the draft's heads at their sixteenths";

    QTest::keyClick(&dialog_, Qt::Key_Z, Qt::ControlModifier);
    // r/16 is the bar as it stood before the draft: one rest sixteen sixteenths long.
    EXPECT_EQ(Runs(dialog_.Grid()), "r/16") << "one undo takes the whole draft back";
    // Ctrl+Shift+Z brings the draft back, again as a single step.
    QTest::keyClick(&dialog_, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Runs(dialog_.Grid()), "60,64/4 67/2 69/2 72/8");
}

TEST_F(CAnalyzeDlgGuessBarTest, AStretchThatIsNotOneBarLongIsRefused)
{
    // A quarter, four sixteenths, too long gives exactly one plain message and leaves the grid
    // untouched.
    ShowSecondBar(static_cast<std::int64_t>(4 * bars_.SixteenthFrames()));
    dialog_.GuessBarDraft();
    ASSERT_EQ(messages_.messages.size(), 1u);
    EXPECT_NE(messages_.messages.front().text.find("Guess Bar takes one bar"), std::string::npos)
        << messages_.messages.front().text;
    EXPECT_EQ(messages_.messages.front().kind, MessageKind::Plain);
    EXPECT_EQ(Runs(dialog_.Grid()), "r/16") << "the bar is left as it was";

    messages_.messages.clear();
    // A quarter of a sixteenth too long is still accepted, so the tolerance lies between these two
    // lengths.
    ShowSecondBar(static_cast<std::int64_t>(bars_.SixteenthFrames() / 4));
    dialog_.GuessBarDraft();
    EXPECT_TRUE(messages_.messages.empty()) << "a bar a little off is still one bar";
    EXPECT_EQ(Runs(dialog_.Grid()), "60,64/4 67/2 69/2 72/8");
}

}  // namespace
}  // namespace harkwell
