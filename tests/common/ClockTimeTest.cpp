#include "common/ClockTime.h"

#include <gtest/gtest.h>

#include <utility>

namespace harkwell {
namespace {

// Tenths are cut, so a time shown never lies after its frame.
TEST(ClockTime, ShowsAFrameInMinutesSecondsAndTenths)
{
    constexpr std::uint32_t kRate = 44100;
    const std::pair<std::uint64_t, const char*> cases[] = {
        {0, "0:00.0"},
        {kRate * 1264 / 100, "0:12.6"},
        {kRate * 1266 / 100, "0:12.6"},
        {kRate * 5996 / 100, "0:59.9"},
        {kRate * 60, "1:00.0"},
        {std::uint64_t{kRate} * 3725, "62:05.0"},
        {std::uint64_t{UINT32_MAX}, "1623:11.5"},
    };
    for (const auto& [frame, text] : cases) EXPECT_EQ(ClockTime(frame, kRate), text) << frame;
    EXPECT_EQ(ClockTime(1000, 0), "");
    EXPECT_EQ(ClockTenths(kRate * 3 / 2, kRate), 15u);
}

}  // namespace
}  // namespace harkwell
