/*
 * Checks the text helpers behind the area and separator lists. AreaListRow writes an area's start
 * and end as zero-padded whole seconds, followed by its name, or by a state word when its colour
 * is a state colour. AreaColourChoiceOf maps a colour to its index in the colour choices.
 * SeparatorRow and SeparatorStartInTenths format a separator's start and tempo, and
 * LeadingMilliseconds reads typed text.
 */
#include "areas/AreaListing.h"
#include "areas/AreaColours.h"
#include "areas/SeparatorListing.h"

#include <gtest/gtest.h>

#include <climits>

namespace harkwell {
namespace {

TEST(AreaListingTest, RowsShowWholeSecondsAndTheNameOrTheState)
{
    // Plain texts: an array of strings makes GCC 12 at -O3 warn falsely of
    // uninitialised ones when it is destroyed.
    struct Case {
        std::uint32_t start, end, colour;
        const char* name;
        int list;
        std::uint32_t rate;
        const char* row;
    };
    // Worked example for the first case: 529200 / 44100 = 12 and 661500 / 44100 = 15, giving "012
    // - 015". Seconds are truncated, so frame 44099 still reads 000. Padding is at least three
    // digits, so 1200 keeps all four. The same current colour names a different state in the tune
    // list and the panel list, and the selection colour shows its state even with an empty name.
    const Case cases[] = {
        {529200, 661500, kDoneColour, "Intro", kTuneAreaList, 44100, "012 - 015 [Intro] "},
        {0, 44099, kCurrentColour, "Intro", kTuneAreaList, 44100, "000 - 000 [採譜中] "},
        {0, 44100, kCurrentColour, "Intro", kPanelAreaList, 44100, "000 - 001 [解析中] "},
        {48000, 96000, kSelectionColour, "", kPanelAreaList, 48000, "001 - 002 [選択中] "},
        {44100 * 1200, 44100 * 1201, 0xBFBFFF, "サビ", kTuneAreaList, 44100, "1200 - 1201 [サビ] "},
        {44100, 88200, 0xBFBFFF, "x", kTuneAreaList, 0, "001 - 002 [x] "},  // no tune: 44100 per second
    };
    for (const Case& c : cases)
        EXPECT_EQ(AreaListRow(WaveformArea{c.start, c.end, c.colour, c.name}, c.list, c.rate), c.row);
    // The interface shows the states in its own language; names stay as they are.
    const StateWords marked = [](std::string_view state) { return "<" + std::string(state) + ">"; };
    EXPECT_EQ(AreaListRow(WaveformArea{0, 44100, kCurrentColour, "Intro"}, kPanelAreaList, 44100, marked),
              "000 - 001 [<解析中>] ");
    EXPECT_EQ(AreaListRow(WaveformArea{0, 44100, 0xBFBFFF, "Intro"}, kPanelAreaList, 44100, marked), "000 - 001 [Intro] ");
}

TEST(AreaListingTest, ColoursNotInTheListOpenAsGrey)
{
    EXPECT_EQ(AreaColourChoiceOf(0xFFBFBF), 2u);
    // State colours have no entry of their own in the choices, so they fall back to index 4, whose
    // colour is kDoneColour.
    EXPECT_EQ(AreaColourChoiceOf(kCurrentColour), 4u);
    EXPECT_EQ(AreaColourChoiceOf(kSelectionColour), 4u);
    EXPECT_EQ(kAreaColourChoices[4].colour, kDoneColour);
}

TEST(AreaListingTest, SeparatorRowsShowTheStartAndTheTempo)
{
    SeparatorTable table;
    EXPECT_EQ(SeparatorRow(table, 0, 44100), "開始位置 000 秒  60 bpm");
    // 441000 frames is 10 s at 44100 Hz. Halving the default 22050-frame base length to 11025
    // doubles 60 bpm to 120.
    table.InsertSeparator(441000);
    ASSERT_TRUE(table.SetBaseLength(1, 11025));
    EXPECT_EQ(SeparatorRow(table, 1, 44100), "開始位置 010 秒  120 bpm");
    EXPECT_EQ(SeparatorStartInTenths(table, 1, 44100), "0:10.0");
}

TEST(AreaListingTest, TypedMillisecondsAreTheLeadingWholeNumber)
{
    const std::pair<const char*, int> cases[] = {
        {"250", 250}, {"  42ms", 42}, {"", 0}, {"abc", 0}, {"-5", -5}, {"+7", 7}, {"99999999999", INT_MAX},
    };
    // Leading spaces are skipped and one sign is taken. Reading stops at the first non-digit, text
    // with no digits gives 0, and a number too large saturates at INT_MAX.
    for (const auto& [text, ms] : cases) EXPECT_EQ(LeadingMilliseconds(text), ms) << text;
}

}  // namespace
}  // namespace harkwell
