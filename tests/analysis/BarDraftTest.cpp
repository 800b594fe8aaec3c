/*
 * Checks that DraftGrid writes draft notes into a grid as chords and rests, and that
 * BarEdits::Replace puts a draft in as one undoable edit. Runs are written "pitches/length" or
 * "r/length" in sixteenths.
 */
#include "analysis/BarDraft.h"
#include "analysis/BarEdits.h"

#include "analysis/GridRuns.h"

#include <gtest/gtest.h>

namespace harkwell {
namespace {

using testing::Runs;

TEST(BarDraft, WritesEachStartAsAChordAndRestsBetween)
{
    struct Case {
        const char* name;
        std::vector<DraftNote> notes;
        int barLength;
        const char* runs;
    };
    // In the cut case, 48 stops at the next start (0 to 2, giving 48/2), and 50 stops at the bar's
    // end (2 to 12, giving 50/10). In the last case the chord at 4 runs 3 sixteenths, to 7,
    // leaving r/1 up to 8.
    const std::vector<Case> cases{
        {"silence", {}, 16, "r/16"},
        {"a chord and a melody", {{0, 4, 60}, {0, 4, 64}, {4, 2, 67}, {8, 8, 72}}, 16, "60,64/4 67/2 r/2 72/8"},
        {"a late start", {{3, 1, 60}, {6, 2, 62}}, 16, "r/3 60/1 r/2 62/2 r/8"},
        {"cut at the next start and the bar's end", {{0, 6, 48}, {2, 20, 50}}, 12, "48/2 50/10"},
        {"a chord's notes take the longest length", {{4, 2, 60}, {4, 3, 55}}, 8, "r/4 55,60/3 r/1"},
    };
    for (const Case& c : cases) {
        const ScoreGrid grid = DraftGrid(c.notes, c.barLength);
        EXPECT_EQ(grid.BarLength(), c.barLength) << c.name;
        EXPECT_EQ(Runs(grid), c.runs) << c.name;
        // Each draft starts with its cursor at the bar's start.
        EXPECT_EQ(grid.Cursor(), 0) << c.name;
    }
}

TEST(BarDraft, ADraftReplacesTheBarAsOneEditThatUndoes)
{
    ScoreGrid start;
    start.SetBarLength(12);
    (void)start.Write(ScoreGrid::kRest, 12);
    BarEdits edits;
    edits.Start(start);
    edits.SetCursor(4);
    // Writing 62 at 4 for 4 gives the hand-written bar "r/4 62/4 r/4".
    ASSERT_EQ(edits.WriteNote(62, 4), BarEdits::Outcome::Written);

    // The draft is built for 16, but the result keeps the bar's 12, so 64 is cut from 20
    // sixteenths to 10.
    edits.Replace(DraftGrid({{0, 2, 60}, {2, 20, 64}}, 16));
    EXPECT_EQ(Runs(edits.Grid()), "60/2 64/10") << "the draft takes the bar's length";
    EXPECT_EQ(edits.Grid().Cursor(), 0);
    ASSERT_TRUE(edits.Undo());
    EXPECT_EQ(Runs(edits.Grid()), "r/4 62/4 r/4") << "one undo brings the hand-written bar back";
    ASSERT_TRUE(edits.Redo());
    EXPECT_EQ(Runs(edits.Grid()), "60/2 64/10");
}

}  // namespace
}  // namespace harkwell
