/*
 * Formats the rows of the area lists and finds an area colour's entry among the colours that can
 * be chosen by hand.
 */
#include "areas/AreaListing.h"

#include "areas/AreaColours.h"
#include "common/TextMarks.h"

#include <cstdio>

namespace harkwell {

std::string AreaListRow(const WaveformArea& area, int list, std::uint32_t sampleRate, const StateWords& words)
{
    std::string word = area.name;
    // The current area shows a state word that depends on the list it is in, a fresh selection
    // shows one word, and every other area shows its name.
    if (area.colour == kCurrentColour)
        word = words(list == kPanelAreaList ? HARKWELL_TEXT("harkwell::Areas", "解析中")
                                            : HARKWELL_TEXT("harkwell::Areas", "採譜中"));
    else if (area.colour == kSelectionColour)
        word = words(HARKWELL_TEXT("harkwell::Areas", "選択中"));
    // A rate of 0 is read as 44100, so the division cannot fail; at 44100 an area from 88200 to
    // 220500 begins "002 - 005 [".
    const std::uint32_t rate = sampleRate == 0 ? 44100 : sampleRate;
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%03u - %03u [", area.start / rate, area.end / rate);
    return seconds + word + "] ";
}

std::size_t AreaColourChoiceOf(std::uint32_t colour)
{
    for (std::size_t i = 0; i < kAreaColourChoices.size(); ++i)
        if (kAreaColourChoices[i].colour == colour) return i;
    return kAreaColourChoices.size() - 1;
}

}  // namespace harkwell
