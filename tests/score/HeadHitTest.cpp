#include "score/HeadHit.h"

#include <gtest/gtest.h>

namespace harkwell {
namespace {

TEST(HeadHit, APointHitsAHeadOfTheChordWhereTheStaffDrawsIt)
{
    const StaffLayout layout(340, 160, 60, 96);
    constexpr std::int32_t kSpan = 3840;
    constexpr std::int32_t kTime = 960;
    const double s = layout.Spacing();
    const double middle = layout.Head(60).left + layout.XOffset(kTime, kSpan) + 0.5 * s;
    const auto y = [&](int pitch) { return layout.NoteY(pitch) + 0.5 * s; };
    struct Case {
        std::vector<int> pitches;
        double x, y;
        bool hit;
    };
    const Case cases[] = {
        {{60, 64}, middle, y(60), true},
        {{60, 64}, middle, y(64), true},
        {{60, 64}, middle, y(67), false},        // above the chord
        {{60, 64}, middle + 2 * s, y(60), false},  // right of it
        {{60, 64}, middle - layout.XOffset(kTime, kSpan), y(60), false},  // at the bar's start
        {{60, 62}, middle + s, y(62), true},     // the upper head of a second stands beside the lower
        {{30, 100}, middle, y(60), false},       // off the staff: nothing drawn, nothing hit
    };
    for (const Case& c : cases)
        EXPECT_EQ(HitsChordHead(layout, kSpan, kTime, c.pitches, c.x, c.y), c.hit)
            << c.pitches.front() << " at " << c.x << "," << c.y;
}

}  // namespace
}  // namespace harkwell
