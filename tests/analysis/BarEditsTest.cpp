// Writing comfort in the bar: the cursor's moves, move-on after each note or
// rest, removing, and undoing and redoing the edits.
#include "analysis/BarEdits.h"

#include "analysis/GridRuns.h"

#include <gtest/gtest.h>

namespace harkwell {
namespace {

using testing::Runs;

// A new stretch of a bar of `barLength` sixteenths: one whole rest.
BarEdits NewBar(int barLength = ScoreGrid::kPositions, bool moveOn = false)
{
    ScoreGrid grid;
    grid.SetBarLength(barLength);
    EXPECT_TRUE(grid.Write(ScoreGrid::kRest, barLength));
    BarEdits edits;
    edits.Start(grid);
    edits.SetMoveOn(moveOn);
    return edits;
}

TEST(BarEdits, TheCursorMovesByThePickersValueWithinTheBar)
{
    struct Case {
        int bar, from, by, to;
    };
    const Case cases[] = {
        {16, 0, 4, 4},   {16, 4, -4, 0}, {16, 2, -4, 0},  {16, 14, 4, 15}, {16, 15, 1, 15},
        {16, 3, 6, 9},   {12, 8, 8, 11}, {12, 11, -2, 9}, {8, 0, 16, 7},
        {12, 12, -4, 8},  // from the end of the bar, where move-on leaves it
        {12, 14, -4, 8},  // from a greyed position
        {12, 12, 4, 12},  // a step right never brings it back into the bar
    };
    for (const Case& c : cases) {
        BarEdits edits = NewBar(c.bar);
        edits.SetCursor(c.from);
        edits.MoveCursor(c.by);
        EXPECT_EQ(edits.Grid().Cursor(), c.to) << c.bar << ": " << c.from << " by " << c.by;
    }
}

TEST(BarEdits, MoveOnPutsTheCursorPastEachNoteAndRest)
{
    BarEdits edits = NewBar(12, true);
    ASSERT_EQ(edits.WriteNote(60, 4), BarEdits::Outcome::Written);
    EXPECT_EQ(edits.Grid().Cursor(), 4);
    ASSERT_EQ(edits.WriteRest(2), BarEdits::Outcome::Written);
    EXPECT_EQ(edits.Grid().Cursor(), 6);
    ASSERT_EQ(edits.WriteNote(62, 8), BarEdits::Outcome::Written);
    EXPECT_EQ(edits.Grid().Cursor(), 12) << "at the bar's end, where nothing is written";
    EXPECT_EQ(Runs(edits.Grid()), "60/4 r/2 62/6");
    EXPECT_EQ(edits.WriteNote(64, 4), BarEdits::Outcome::OutsideBar);
    EXPECT_EQ(edits.WriteRest(4), BarEdits::Outcome::OutsideBar);
    EXPECT_EQ(Runs(edits.Grid()), "60/4 r/2 62/6");

    // Without it the cursor stays, and the next note makes a chord.
    BarEdits chords = NewBar(16, false);
    ASSERT_EQ(chords.WriteNote(60, 4), BarEdits::Outcome::Written);
    ASSERT_EQ(chords.WriteNote(64, 4), BarEdits::Outcome::Written);
    EXPECT_EQ(chords.Grid().Cursor(), 0);
    EXPECT_EQ(Runs(chords.Grid()), "60,64/4 r/12");
}

TEST(BarEdits, ANoteJoinsTheChordJustWrittenAndTheCursorStaysPastIt)
{
    BarEdits edits = NewBar(16, true);
    ASSERT_EQ(edits.WriteNote(60, 4), BarEdits::Outcome::Written);
    ASSERT_EQ(edits.WriteNote(64, 2, true), BarEdits::Outcome::Written) << "the chord's length, not the picker's";
    ASSERT_EQ(edits.WriteNote(67, 8, true), BarEdits::Outcome::Written);
    EXPECT_EQ(edits.Grid().Cursor(), 4);
    ASSERT_EQ(edits.WriteNote(62, 2), BarEdits::Outcome::Written);
    ASSERT_EQ(edits.WriteNote(65, 1, true), BarEdits::Outcome::Written);
    EXPECT_EQ(Runs(edits.Grid()), "60,64,67/4 62,65/2 r/10");
    EXPECT_EQ(edits.Grid().Cursor(), 6);

    // Once the cursor moved, or after a rest, a joining note is written at the cursor.
    edits.MoveCursor(2);
    ASSERT_EQ(edits.WriteNote(69, 2, true), BarEdits::Outcome::Written);
    ASSERT_EQ(edits.WriteRest(2), BarEdits::Outcome::Written);
    ASSERT_EQ(edits.WriteNote(71, 2, true), BarEdits::Outcome::Written);
    EXPECT_EQ(Runs(edits.Grid()), "60,64,67/4 62,65/2 r/2 69/2 r/2 71/2 r/2");

    // Undoing a joined note leaves the cursor where it was.
    ASSERT_TRUE(edits.Undo());
    EXPECT_EQ(edits.Grid().Cursor(), 12);

    // A full chord refuses a ninth note and changes nothing.
    BarEdits full = NewBar(16, true);
    ASSERT_EQ(full.WriteNote(48, 4), BarEdits::Outcome::Written);
    for (int note = 50; note < 57; ++note) ASSERT_EQ(full.WriteNote(note, 4, true), BarEdits::Outcome::Written);
    EXPECT_EQ(full.WriteNote(60, 4, true), BarEdits::Outcome::ChordFull);
    EXPECT_EQ(full.Grid().At(0).count, ScoreGrid::kMaxChord);
}

TEST(BarEdits, RemovingTakesTheNoteOrChordAtTheCursorAndLeavesTheCursorAtItsStart)
{
    struct Case {
        int cursor;
        bool removed;
        const char* runs;
        int cursorAfter;
    };
    const Case cases[] = {
        {0, true, "r/4 62/2 r/10", 0},    // a chord
        {5, true, "60,64/4 r/12", 4},     // a note, from its hold
        {10, false, "60,64/4 62/2 r/10", 10},  // a rest
    };
    for (const Case& c : cases) {
        BarEdits edits = NewBar();
        ASSERT_EQ(edits.WriteNote(60, 4), BarEdits::Outcome::Written);
        ASSERT_EQ(edits.WriteNote(64, 4), BarEdits::Outcome::Written);
        edits.SetCursor(4);
        ASSERT_EQ(edits.WriteNote(62, 2), BarEdits::Outcome::Written);
        edits.SetCursor(c.cursor);
        EXPECT_EQ(edits.RemoveAtCursor(), c.removed) << c.cursor;
        EXPECT_EQ(Runs(edits.Grid()), c.runs) << c.cursor;
        EXPECT_EQ(edits.Grid().Cursor(), c.cursorAfter) << c.cursor;
        EXPECT_EQ(edits.CanRedo(), false);
    }
}

TEST(BarEdits, EditsAreUndoneAndRedoneInTurnAndANewEditDropsTheRedo)
{
    BarEdits edits = NewBar(16, true);
    EXPECT_FALSE(edits.Undo());
    ASSERT_EQ(edits.WriteNote(60, 4), BarEdits::Outcome::Written);
    ASSERT_EQ(edits.WriteNote(62, 4), BarEdits::Outcome::Written);
    ASSERT_EQ(edits.WriteRest(4), BarEdits::Outcome::Written);
    ASSERT_TRUE(edits.RemoveAt(0));

    struct Step {
        bool undo;
        bool done;
        const char* runs;
        int cursor;
    };
    const Step steps[] = {
        {true, true, "60/4 62/4 r/8", 12},  // the removal taken back
        {true, true, "60/4 62/4 r/8", 8},   // the rest written over the rest
        {true, true, "60/4 r/12", 4},
        {false, true, "60/4 62/4 r/8", 8},
        {true, true, "60/4 r/12", 4},
        {true, true, "r/16", 0},
        {true, false, "r/16", 0},          // nothing more to undo
        {false, true, "60/4 r/12", 4},
        {false, true, "60/4 62/4 r/8", 8},
    };
    for (const Step& step : steps) {
        EXPECT_EQ(step.undo ? edits.Undo() : edits.Redo(), step.done) << step.runs;
        EXPECT_EQ(Runs(edits.Grid()), step.runs);
        EXPECT_EQ(edits.Grid().Cursor(), step.cursor) << step.runs;
    }

    ASSERT_TRUE(edits.CanRedo());
    ASSERT_EQ(edits.WriteNote(67, 2), BarEdits::Outcome::Written);
    EXPECT_FALSE(edits.Redo()) << "a new edit drops what could be redone";
    EXPECT_EQ(Runs(edits.Grid()), "60/4 62/4 67/2 r/6");

    // A refused edit is no edit; a new bar forgets the old one's edits.
    edits.SetCursor(0);
    EXPECT_FALSE(edits.RemoveAt(10));
    ASSERT_TRUE(edits.Undo());
    EXPECT_EQ(Runs(edits.Grid()), "60/4 62/4 r/8");
    edits.Start(NewBar().Grid());
    EXPECT_FALSE(edits.CanUndo());
    EXPECT_FALSE(edits.CanRedo());
}

TEST(BarEdits, OnlyTheLatestEditsAreKeptForUndoing)
{
    BarEdits edits = NewBar(16, false);
    for (std::size_t i = 0; i < BarEdits::kMaxUndo + 10; ++i)
        ASSERT_EQ(edits.WriteRest(1 + static_cast<int>(i % 4)), BarEdits::Outcome::Written);
    std::size_t undone = 0;
    while (edits.Undo()) ++undone;
    EXPECT_EQ(undone, BarEdits::kMaxUndo);
}

}  // namespace
}  // namespace harkwell
