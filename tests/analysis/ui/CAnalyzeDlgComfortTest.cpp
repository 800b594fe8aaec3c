// Writing a bar with comfort: moving on after each note, removing with
// Delete or a right click, undo and redo from the keys, each change kept in
// the tune's work file at once; and a bar that follows its time signature.
#include "analysis/ui/CAnalyzeDlg.h"
#include "analysis/ui/CKeyboardPicture.h"
#include "app/KeptBars.h"
#include "app/SetupData.h"
#include "score/ui/CLongStaffPicture.h"
#include "widgets/ui/COffScreenPicture.h"

#include "analysis/GridRuns.h"
#include "fakes/RecordingMessageSink.h"
#include "fakes/TempDir.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace harkwell {
namespace {

using testing::Runs;

class CAnalyzeDlgComfortTest : public ::testing::Test {
protected:
    // The bar's start frame, two seconds at 44100 Hz. Every change is kept there, and KeptRuns
    // reads it back from there.
    static constexpr std::uint32_t kBarStart = 88200;

    CAnalyzeDlgComfortTest()
    {
        testing::WriteBytes(tune_, std::vector<std::uint8_t>(4000, 3));
        kept_.OpenTune(tune_, 44100, 441000);
        // Every grid change is kept at once. A failure to keep fails the test from inside the
        // callback.
        dialog_.SetGridChanged([this](const ScoreGrid& grid) { EXPECT_TRUE(kept_.Keep(kBarStart, grid, setup_)); });
    }

    // The dialog shown and active, so that its keys reach it.
    void ShowActive()
    {
        dialog_.show();
        QApplication::setActiveWindow(&dialog_);
        // Keyboard events reach the dialog only while it is active. A failing ASSERT here returns
        // from this helper only.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog_));
    }

    QPoint KeyPoint(int note)
    {
        const KeyboardLayout& layout = dialog_.Keyboard().Layout();
        // Keys are indexed from layout.Lowest(), and at() throws for a note outside the keyboard.
        const auto& key = layout.Keys().at(static_cast<std::size_t>(note - layout.Lowest()));
        // The point is centred between the key's edges, 3 pixels above its bottom.
        return {(key.left + key.right) / 2, key.bottom - 3};
    }
    void DoubleClickKey(int note, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mouseDClick(dialog_.Keyboard().Host(), Qt::LeftButton, modifiers, KeyPoint(note));
    }
    void Type(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) { QTest::keyClick(&dialog_, key, modifiers); }

    // The middle of a sixteenth position across the staff's note area.
    int PositionX(int position)
    {
        const StaffLayout& layout = dialog_.Staff().Layout(0);
        // The note area is always split into 16 columns, so in a 3/4 bar positions 12 to 15 fall
        // in its greyed part.
        const double step = (layout.Width() - layout.XOrigin()) / 16.0;
        return static_cast<int>(layout.XOrigin() + (position + 0.5) * step);
    }
    // The middle of the head of a note written at a position, where the staff draws it.
    QPoint HeadPoint(int position, int pitch)
    {
        const StaffLayout& layout = dialog_.Staff().Layout(0);
        const HeadBox head = layout.Head(pitch);
        // The head box is relative to its note, so the position's x offset, in ticks over the
        // staff's span, is added to its centre.
        const int x = layout.XOffset(position * ScoreGrid::kSixteenthTicks, dialog_.Staff().Span());
        return {static_cast<int>((head.left + head.right) / 2) + x, static_cast<int>((head.top + head.bottom) / 2)};
    }

    // The bar as the work file keeps it, read afresh.
    std::string KeptRuns()
    {
        KeptBars reread(dir_.Path().string(), messages_);
        reread.OpenTune(tune_, 44100, 441000);
        // The bar is asked for at the grid's current length. "none" means nothing is kept at
        // kBarStart for it.
        const std::optional<ScoreGrid> bar = reread.Bar(kBarStart, dialog_.Grid().BarLength());
        return bar ? Runs(*bar) : "none";
    }

    // Members are initialised in declaration order, so dir_ must come first: tune_ and kept_ both
    // use its path.
    testing::TempDir dir_;
    const std::string tune_ = dir_.File("tune.wav");
    testing::RecordingMessageSink messages_;
    SetupData setup_;
    KeptBars kept_{dir_.Path().string(), messages_};
    // The dialog has no parent, and its callback always returns true.
    CAnalyzeDlg dialog_{nullptr, [] { return true; }, messages_};
};

TEST_F(CAnalyzeDlgComfortTest, AMelodyIsWrittenRemovedUndoneAndRedoneAndEachChangeIsKept)
{
    // With move-on set, each written note advances the cursor by the picker's length, a quarter
    // here, so three notes leave it at 12.
    dialog_.SetMoveOn(true);
    dialog_.PrepareForStretch();
    ShowActive();

    DoubleClickKey(60);
    DoubleClickKey(62);
    DoubleClickKey(64);
    EXPECT_EQ(dialog_.Grid().Cursor(), 12) << "past each note, no staff click between them";
    DoubleClickKey(67, Qt::ShiftModifier);
    EXPECT_EQ(KeptRuns(), "60/4 62/4 64,67/4 r/4") << "Shift joins the chord just written";

    Type(Qt::Key_Left);
    EXPECT_EQ(dialog_.Grid().Cursor(), 8) << "Left moves back by the picker's quarter";
    Type(Qt::Key_Delete);
    EXPECT_EQ(KeptRuns(), "60/4 62/4 r/8");

    const QPoint head = HeadPoint(4, 62);
    QTest::mousePress(dialog_.StaffHost(), Qt::RightButton, {}, head);
    EXPECT_EQ(KeptRuns(), "60/4 r/12") << "a right click on a head removes its note";
    EXPECT_EQ(dialog_.Grid().Cursor(), 4);

    // The first Ctrl+Z undoes the right-click removal and the second undoes the Delete.
    // Ctrl+Shift+Z then redoes the Delete, and each step is checked in the kept file.
    Type(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(KeptRuns(), "60/4 62/4 r/8");
    Type(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(KeptRuns(), "60/4 62/4 64,67/4 r/4");
    Type(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(KeptRuns(), "60/4 62/4 r/8");
    EXPECT_EQ(dialog_.Staff().Notes(0).size(), 3u) << "two quarters and a half rest on the staff";

    Type(Qt::Key_Right);
    Type(Qt::Key_Right);
    EXPECT_EQ(dialog_.Grid().Cursor(), 15) << "Right stops at the bar's last position";
    EXPECT_TRUE(messages_.messages.empty());
}

TEST_F(CAnalyzeDlgComfortTest, ABarOfThreeFourShowsTwelvePositionsAndRefusesTheGreyedOnes)
{
    // A bar of 12 sixteenths, 3/4, starts as a whole rest of 12.
    dialog_.PrepareForStretch(nullptr, BarShape{12, 4});
    EXPECT_EQ(Runs(dialog_.Grid()), "r/12");
    ASSERT_EQ(dialog_.Staff().Notes(0).size(), 1u);
    EXPECT_EQ(dialog_.Staff().Notes(0).front().type, staff_type::kWhole) << "the bar's whole rest";

    const QImage& shown = dialog_.StaffHost()->Shown();
    const QColor grey = ColourFromBgr(CAnalyzeDlg::kPastBarColour);
    // Sampled at y = 2, the staff's top rows are white inside the bar and grey past it.
    EXPECT_EQ(shown.pixelColor(PositionX(11), 2), QColor(Qt::white)) << "the twelfth position is the bar's";
    for (int position : {12, 15}) EXPECT_EQ(shown.pixelColor(PositionX(position), 2), grey) << position;

    // A click on greyed position 13 leaves the cursor off the bar, so the next note is refused and
    // nothing reaches the kept file.
    QTest::mousePress(dialog_.StaffHost(), Qt::LeftButton, {}, {PositionX(13), 20});
    DoubleClickKey(60);
    EXPECT_EQ(Runs(dialog_.Grid()), "r/12") << "nothing is written on a greyed position";
    EXPECT_EQ(KeptRuns(), "none");
    EXPECT_TRUE(messages_.messages.empty());

    QTest::mousePress(dialog_.StaffHost(), Qt::LeftButton, {}, {PositionX(10), 20});
    DoubleClickKey(60);
    // A quarter written at position 10 is cut to 2 sixteenths at the bar's end.
    EXPECT_EQ(KeptRuns(), "r/10 60/2") << "a quarter at the tenth sixteenth is cut at the bar's end";
}

}  // namespace
}  // namespace harkwell
