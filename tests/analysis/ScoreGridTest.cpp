/*
 * Exercises ScoreGrid, a bar of sixteenth positions written at a cursor with a length. Each
 * position holds a count of entries, which are notes, a rest marker or a hold marker. WholeRest
 * starts each case as one rest over the bar. Writes, removals and changes of bar length are then
 * read back through Entries, which copies the first count entries at a position, and through Runs,
 * which prints the bar as chord/length runs. The cases cover chords built at one cursor, lengths
 * cut at the bar's end, writes refused past it or beyond eight notes, rests replacing notes and
 * removals merging neighbouring rests.
 */
#include "analysis/ScoreGrid.h"

#include "analysis/GridRuns.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace harkwell {
namespace {

using testing::Runs;

std::vector<int> Entries(const ScoreGrid& grid, int position)
{
    const auto& at = grid.At(position);
    // Only the first count entries are meaningful, so the copy stops there.
    return {at.entries.begin(), at.entries.begin() + at.count};
}

// A new stretch: one whole rest of the bar.
ScoreGrid WholeRest(int barLength = ScoreGrid::kPositions)
{
    ScoreGrid grid;
    grid.SetBarLength(barLength);
    // SetBarLength must come first, because the rest's length is measured against the bar.
    EXPECT_TRUE(grid.Write(ScoreGrid::kRest, barLength));
    return grid;
}

TEST(ScoreGrid, ANewStretchIsOneWholeRest)
{
    const ScoreGrid grid = WholeRest();
    EXPECT_EQ(Entries(grid, 0), std::vector<int>{ScoreGrid::kRest});
    EXPECT_EQ(grid.LengthAt(0), 16);
    // Every position after the rest's start holds kHeld, which marks it as a continuation of the
    // entry before it.
    for (int p = 1; p < 16; ++p) EXPECT_EQ(Entries(grid, p), std::vector<int>{ScoreGrid::kHeld});
}

TEST(ScoreGrid, NotesAtTheCursorMakeAChordAndTheRestOfTheBarStaysARest)
{
    ScoreGrid grid = WholeRest();
    ASSERT_TRUE(grid.Write(60, 4));
    // A second write at the same cursor joins the first as a chord, as the entries at position 0
    // show.
    ASSERT_TRUE(grid.Write(64, 4));
    EXPECT_EQ(Entries(grid, 0), (std::vector<int>{60, 64}));
    EXPECT_EQ(grid.LengthAt(0), 4);
    EXPECT_EQ(Entries(grid, 4), std::vector<int>{ScoreGrid::kRest});
    EXPECT_EQ(grid.LengthAt(4), 12);
}

TEST(ScoreGrid, WritesStopAtTheEndOfTheBar)
{
    for (int length : {2, 4}) {
        ScoreGrid grid = WholeRest();
        grid.SetCursor(14);
        // From position 14, a length of 2 or 4 ends as 2, the two sixteenths left in the bar, and
        // the rest before it shrinks to 14.
        ASSERT_TRUE(grid.Write(67, length));
        EXPECT_EQ(Entries(grid, 14), std::vector<int>{67});
        EXPECT_EQ(grid.LengthAt(14), 2);
        EXPECT_EQ(grid.LengthAt(0), 14);
    }
    ScoreGrid grid = WholeRest();
    grid.SetCursor(16);
    EXPECT_FALSE(grid.Write(60, 1));
}

TEST(ScoreGrid, RefusesANinthNote)
{
    ScoreGrid grid = WholeRest();
    // Eight notes fill a position; the ninth write fails and leaves the count at 8.
    for (int note = 60; note < 68; ++note) ASSERT_TRUE(grid.Write(note, 2));
    EXPECT_FALSE(grid.Write(70, 2));
    EXPECT_EQ(grid.At(0).count, 8);
}

TEST(ScoreGrid, ARestOverANoteReplacesIt)
{
    ScoreGrid grid = WholeRest();
    EXPECT_TRUE(grid.Write(60, 8));
    EXPECT_TRUE(grid.Write(ScoreGrid::kRest, 2));
    EXPECT_EQ(Entries(grid, 0), std::vector<int>{ScoreGrid::kRest});
    // The 2-long rest takes over all 8 sixteenths of the note it replaces.
    EXPECT_EQ(grid.LengthAt(0), 8) << "the holds of the note now continue the rest";
}

TEST(ScoreGrid, TheBarFollowsItsTimeSignature)
{
    struct Case {
        int bar, cursor, length;
        bool written;
        const char* runs;
    };
    const Case cases[] = {
        {12, 8, 8, true, "r/8 67/4"},   // 3/4: cut at the twelfth sixteenth
        {12, 11, 1, true, "r/11 67/1"},
        {12, 12, 1, false, "r/12"},     // past a 3/4 bar
        {12, 15, 1, false, "r/12"},
        {8, 6, 4, true, "r/6 67/2"},    // 2/4
        {8, 8, 2, false, "r/8"},
        {16, 12, 8, true, "r/12 67/4"},
    };
    // For example, bar 12 with cursor 8 and length 8 reaches 16 and is cut to 4, which gives "r/8
    // 67/4".
    for (const Case& c : cases) {
        ScoreGrid grid = WholeRest(c.bar);
        grid.SetCursor(c.cursor);
        EXPECT_EQ(grid.Write(67, c.length), c.written) << c.bar << ": " << c.cursor << "+" << c.length;
        EXPECT_EQ(Runs(grid), c.runs) << c.bar << ": " << c.cursor << "+" << c.length;
        // Positions past a shortened bar must stay empty.
        for (int p = c.bar; p < ScoreGrid::kPositions; ++p) EXPECT_EQ(grid.At(p).count, 0) << "past the bar";
    }

    // A 4/4 bar made a 3/4 one loses what lay past its twelfth sixteenth.
    ScoreGrid grid = WholeRest();
    grid.SetCursor(8);
    ASSERT_TRUE(grid.Write(60, 8));
    // Shrinking to 12 cuts the note at 8 from 8 sixteenths to 4 and empties everything past
    // position 12.
    grid.SetBarLength(12);
    EXPECT_EQ(Runs(grid), "r/8 60/4");
    EXPECT_EQ(grid.At(12).count, 0);
}

TEST(ScoreGrid, RemovingANoteOrChordLeavesOneRestWithTheRestsBesideIt)
{
    struct Case {
        int position;
        bool removed;
        const char* runs;
    };
    // Before each case: a quarter chord, an eighth, an eighth rest, a half note.
    const Case cases[] = {
        {0, true, "r/4 62/2 r/2 65/8"},   // the chord
        {2, true, "r/4 62/2 r/2 65/8"},   // a hold of the chord
        {4, true, "60,64/4 r/4 65/8"},    // joins the rest after it
        {8, true, "60,64/4 62/2 r/10"},   // joins the rest before it
        {15, true, "60,64/4 62/2 r/10"},
        {6, false, "60,64/4 62/2 r/2 65/8"},  // a rest stays
        {16, false, "60,64/4 62/2 r/2 65/8"},
    };
    for (const Case& c : cases) {
        ScoreGrid grid = WholeRest();
        // The -1 entry at 6 appears as a rest in the expected runs.
        for (const auto& [at, entry, length] : {std::tuple{0, 60, 4}, {0, 64, 4}, {4, 62, 2}, {6, -1, 2}, {8, 65, 8}}) {
            grid.SetCursor(at);
            ASSERT_TRUE(grid.Write(entry, length));
        }
        ASSERT_EQ(Runs(grid), "60,64/4 62/2 r/2 65/8");
        // Removing at a hold (2) removes the chord it continues. A rest (6) or a position past the
        // bar (16) returns false and changes nothing.
        EXPECT_EQ(grid.Remove(c.position), c.removed) << c.position;
        EXPECT_EQ(Runs(grid), c.runs) << c.position;
    }
    ScoreGrid grid = WholeRest();
    grid.SetCursor(4);
    ASSERT_TRUE(grid.Write(60, 4));
    ASSERT_TRUE(grid.Remove(4));
    // The note's removal merges it with both neighbouring rests into one rest of 16.
    EXPECT_EQ(Runs(grid), "r/16") << "a note between rests leaves the bar's whole rest";
}

}  // namespace
}  // namespace harkwell
