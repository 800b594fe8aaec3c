/*
 * Tests ScoreLayout, which is built from the MeasurePlan that PlanMeasures derives from a work,
 * plus the sample rate. The layout numbers bars and marks where the time signature and tempo are
 * shown. It packs bars left to right into systems that stack down the page, and maps a page point
 * back to a bar. The tests check these placements against the page sizes the layout reports.
 */
#include "transcription/ScoreLayout.h"

#include <gtest/gtest.h>

#include <cmath>

namespace harkwell {
namespace {

constexpr std::uint32_t kRate = 44100;

// 4/4 at 120 for three bars, then 3/4 at 90 from 264600 for nine; bar 2 is written.
Transcription MeterChangeWork()
{
    Transcription work;
    work.sampleRate = kRate;
    // A quarter of 22050 frames at 44100 Hz is 120 per minute, and 29400 frames is 90. A 4/4 bar
    // at 120 and a 3/4 bar at 90 both span 88200 frames, so three bars end exactly at 264600.
    work.separators = {{0, 0, 1, 22050, {}}, {264600, 1, 1, 29400, {}}};
    work.frames = 264600 + 9 * 88200;
    // A bar starting at 88200 is the second bar.
    work.bars = {{88200, {{0, 4, {60}, {}}}, {}}};
    return work;
}

MeasurePlan Plan(const Transcription& work)
{
    std::string cause;
    auto plan = PlanMeasures(work, cause);
    EXPECT_TRUE(plan) << cause;
    // PlanMeasures reports its failure through cause, which is shown in the test output.
    return *plan;
}

TEST(ScoreLayoutTest, SignatureAndTempoAreWrittenAtTheStartAndWhereTheyChange)
{
    const Transcription work = MeterChangeWork();
    const ScoreLayout layout(Plan(work), kRate);
    // Three 4/4 bars plus nine 3/4 bars make 12 bars.
    ASSERT_EQ(layout.Bars().size(), 12u);
    for (const PlacedBar& bar : layout.Bars()) {
        // Bar 1 opens the score and bar 4 is the first 3/4 bar, so only these show a signature and
        // a tempo.
        const bool change = bar.number == 1 || bar.number == 4;
        EXPECT_EQ(bar.showsSignature, change) << bar.number;
        EXPECT_EQ(bar.tempo.has_value(), change) << bar.number;
        EXPECT_EQ(bar.written, bar.number == 2) << bar.number;
    }
    // Tempo is 60 * rate / frames per quarter: 60 * 44100 / 22050 = 120, and 60 * 44100 / 29400 =
    // 90.
    EXPECT_EQ(layout.Bars()[0].tempo, 120);
    EXPECT_EQ(layout.Bars()[3].tempo, 90);
    EXPECT_EQ(std::pair(layout.Bars()[3].numerator, layout.Bars()[3].denominator), std::pair(3, 4));
}

TEST(ScoreLayoutTest, BarsFillSystemsInOrderAndEveryFullSystemSpansThePage)
{
    Transcription work = MeterChangeWork();
    // Dropping the 3/4 separator leaves 200 bars of 4/4, enough to need several systems.
    work.frames = 200ull * 88200;
    work.separators.resize(1);
    const ScoreLayout layout(Plan(work), kRate);
    const ScorePageSizes& sizes = layout.Sizes();
    ASSERT_EQ(layout.Bars().size(), 200u);
    ASSERT_GT(layout.Systems().size(), 2u);
    std::size_t next = 0;
    for (std::size_t s = 0; s < layout.Systems().size(); ++s) {
        const PlacedSystem& system = layout.Systems()[s];
        EXPECT_EQ(system.firstBar, next);
        ASSERT_GT(system.endBar, system.firstBar);
        // Each system's first bar starts right after the margin and the clef area.
        double x = sizes.margin + sizes.clefWidth;
        for (std::size_t b = system.firstBar; b < system.endBar; ++b) {
            const PlacedBar& bar = layout.Bars()[b];
            EXPECT_EQ(bar.system, s);
            EXPECT_DOUBLE_EQ(bar.left, x) << "bar " << bar.number << " follows the one before";
            EXPECT_GE(bar.notesLeft, bar.left + sizes.barPadding);
            // The position after the bar's last sixteenth is its right edge, so the next bar
            // begins exactly there.
            EXPECT_DOUBLE_EQ(bar.PositionX(bar.sixteenths), bar.left + bar.width);
            x += bar.width;
        }
        const double right = sizes.width - sizes.margin;
        // Every system except the last is stretched to reach the right margin; the last may end
        // short of it.
        if (s + 1 < layout.Systems().size()) {
            EXPECT_NEAR(x, right, 1e-6) << "system " << s;
        } else {
            EXPECT_LE(x, right + 1e-6);
        }
        next = system.endBar;
        if (s > 0) {
            EXPECT_GT(system.top, layout.Systems()[s - 1].top);
        }
    }
    EXPECT_EQ(next, layout.Bars().size());
    // The page height is the number of systems times one system's headroom, staff and gap.
    EXPECT_EQ(layout.Height(), static_cast<int>(layout.Systems().size()) *
                                   (sizes.headroom + sizes.staffHeight + sizes.systemGap));
}

TEST(ScoreLayoutTest, APointFindsTheBarUnderIt)
{
    const ScoreLayout layout(Plan(MeterChangeWork()), kRate);
    // Every bar is found at the middle of its staff and in its headroom.
    for (std::size_t b = 0; b < layout.Bars().size(); ++b) {
        const PlacedBar& bar = layout.Bars()[b];
        const PlacedSystem& system = layout.Systems()[bar.system];
        // These probe the middle of the staff, the top-left of the headroom, and a point half a
        // unit inside the right edge.
        EXPECT_EQ(layout.BarAt(bar.left + bar.width / 2, system.staffTop + 50), b);
        EXPECT_EQ(layout.BarAt(bar.left + 1, system.top + 1), b);
        EXPECT_EQ(layout.BarAt(bar.left + bar.width - 0.5, system.staffTop + 1), b);
    }
    const PlacedSystem& first = layout.Systems()[0];
    const ScorePageSizes& sizes = layout.Sizes();
    struct Miss {
        double x, y;
        const char* where;
    };
    // Points in the clef area, between systems, off the page, or past the last bar hit no bar.
    for (const Miss& miss : {Miss{sizes.margin + 5.0, first.staffTop + 50.0, "the clefs"},
                             Miss{400, first.staffTop + sizes.staffHeight + 2.0, "the gap below a staff"},
                             Miss{400, -3, "above the page"}, Miss{400, layout.Height() + 10.0, "below the page"},
                             Miss{sizes.width - 2.0, layout.Systems().back().staffTop + 50.0, "right of the last bar"}})
        EXPECT_EQ(layout.BarAt(miss.x, miss.y), std::nullopt) << miss.where;
}

TEST(ScoreLayoutTest, OnlyTheSystemsInABandAreNamed)
{
    Transcription work = MeterChangeWork();
    work.frames = 100ull * 88200;
    const ScoreLayout layout(Plan(work), kRate);
    // The band runs from system 2's staff top to just below system 3's top, and the result is a
    // half-open range, so [2, 4).
    const auto [first, end] = layout.SystemsIn(layout.Systems()[2].staffTop, layout.Systems()[3].top + 1);
    EXPECT_EQ(first, 2u);
    EXPECT_EQ(end, 4u);
    // A band entirely above the page gives an empty range starting at 0.
    EXPECT_EQ(layout.SystemsIn(-100, -1), (std::pair<std::size_t, std::size_t>{0, 0}));
    EXPECT_EQ(layout.SystemsIn(0, 1e9).second, layout.Systems().size());
}

}  // namespace
}  // namespace harkwell
