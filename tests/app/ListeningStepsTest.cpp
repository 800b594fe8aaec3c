#include "app/ListeningSteps.h"
#include "app/MarkTimes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace harkwell {
namespace {

TEST(ListeningSteps, SpeedStepsStayOnTheGridAndWithinItsEnds)
{
    struct Case {
        double from;
        int steps;
        double expected;
    } const cases[] = {
        {1.0, 1, 1.05}, {1.0, -1, 0.95}, {0.75, 5, 1.0}, {1.95, 1, 2.0}, {2.0, 1, 2.0},
        {0.25, -1, 0.25}, {0.3, -3, 0.25}, {1.23, 1, 1.30},  // an older speed off the grid takes the nearest step first
        {5.0, -1, 1.95}, {std::numeric_limits<double>::quiet_NaN(), 1, 1.05},
    };
    for (const Case& c : cases) {
        ListeningSettings settings;
        settings.speed = c.from;
        EXPECT_DOUBLE_EQ(WithSpeedSteps(settings, c.steps).speed, c.expected) << c.from << " by " << c.steps;
    }
    // Twenty steps up from 0.25 land on 1.25 exactly, with no drift.
    ListeningSettings settings;
    settings.speed = 0.25;
    for (int i = 0; i < 20; ++i) settings = WithSpeedSteps(settings, 1);
    EXPECT_EQ(settings.speed, 1.25);
}

TEST(ListeningSteps, TransposeStepsStopAtAnOctaveAndKeepTheCents)
{
    ListeningSettings settings;
    settings.transposeCents = -20;
    settings.transposeSemitones = 11;
    settings = WithTransposeSteps(settings, 1);
    EXPECT_EQ(settings.transposeSemitones, 12);
    EXPECT_EQ(WithTransposeSteps(settings, 1).transposeSemitones, 12);
    settings.transposeSemitones = -12;
    EXPECT_EQ(WithTransposeSteps(settings, -1).transposeSemitones, -12);
    EXPECT_EQ(WithTransposeSteps(settings, 1).transposeSemitones, -11);
    EXPECT_EQ(WithTransposeSteps(settings, 1).transposeCents, -20);
}

TEST(MarkTimes, ReadsStartEndAndLengthInTenthsCut)
{
    struct Case {
        std::uint32_t start, end, rate;
        const char* expected;
    } const cases[] = {
        {542430, 696780, 44100, "0:12.3 – 0:15.8, 3.5 s"},
        {696780, 542430, 44100, "0:12.3 – 0:15.8, 3.5 s"},  // marked from right to left
        {44099, 44100 * 65, 44100, "0:00.9 – 1:05.0, 64.1 s"},  // tenths are cut, not rounded
        {1764, 176841, 44100, "0:00.0 – 0:04.0, 4.0 s"},     // the length is what the times show
        {0, 48000 * 3725 + 24000, 48000, "0:00.0 – 62:05.5, 3725.5 s"},  // past an hour the minutes go on
        {100, 100, 44100, "0:00.0 – 0:00.0, 0.0 s"},
        {0, 0, 44100, ""},  // no mark
        {10, 20, 0, ""},    // no rate
        {4294967295u, 0, 44100, "0:00.0 – 1623:11.5, 97391.5 s"},  // the last frame there can be
    };
    for (const Case& c : cases)
        EXPECT_EQ(MarkTimeText(c.start, c.end, c.rate), c.expected) << c.start << ".." << c.end;
    EXPECT_EQ(MarkTimeText(44100, 88200, 44100, "%3 s (%1 to %2)"), "1.0 s (0:01.0 to 0:02.0)");
}

}  // namespace
}  // namespace harkwell
