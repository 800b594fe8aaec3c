#include "areas/BeatMove.h"

#include <gtest/gtest.h>

namespace harkwell {
namespace {

TEST(BeatMove, MovesTheSelectionByTheBeatInForceAndKeepsItInTheStretch)
{
    // A quarter of 22050 frames up to frame 100000, of 11025 from there on.
    SeparatorTable table;
    table.InsertSeparator(100000);
    ASSERT_EQ(table.SeparatorAt(100000), 1);
    ASSERT_TRUE(table.SetBaseLength(1, 11025));

    struct Case {
        std::uint32_t dataStart, dataLength, start, end;
        int direction;
        std::uint32_t movedStart, movedEnd;
    } const cases[] = {
        {0, 90000, 1000, 5000, 1, 23050, 27050},
        {0, 90000, 30000, 35000, -1, 7950, 12950},
        {0, 90000, 10000, 15000, -1, 0, 5000},       // stops at the stretch's start, the length kept
        {0, 90000, 80000, 85000, 1, 85000, 90000},   // and at its end
        {90000, 50000, 20000, 20000, 1, 31025, 31025},  // at tune frame 110000 the second separator's beat
        {90000, 50000, 1000, 6000, 1, 23050, 28050},  // the first one's, where the selection starts
        {0, 1000, 0, 2000, 1, 0, 2000},              // longer than the stretch: left alone
    };
    for (const Case& c : cases) {
        PanelStretch stretch{c.dataStart, c.dataLength, 44100, {c.start, c.end, true}};
        const StretchSelection moved = SelectionMovedByBeat(table, stretch, c.direction);
        EXPECT_EQ(moved.start, c.movedStart) << c.dataStart << "+" << c.start;
        EXPECT_EQ(moved.end, c.movedEnd) << c.dataStart << "+" << c.start;
    }
}

}  // namespace
}  // namespace harkwell
