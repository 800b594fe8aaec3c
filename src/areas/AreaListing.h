#pragma once

#include "common/TextMarks.h"

#include "audio/WaveformAreas.h"

#include <array>
#include <functional>
#include <string_view>
#include <cstdint>
#include <string>
#include <string_view>

namespace harkwell {

// The area lists the list dialog shows: 0 the copied-down stretches of the
// tune, 1 the pieces analysed in the area panel's stretch.
inline constexpr int kTuneAreaList = 0;
inline constexpr int kPanelAreaList = 1;

// The words of the states in the interface's language; as they stand by default.
using StateWords = std::function<std::string(std::string_view state)>;

// A list row: "%03d - %03d [%s] " with the whole seconds of the area's start
// and end, and the area's name, or its state for the current area and a
// fresh selection, as `words` gives it.
std::string AreaListRow(const WaveformArea& area, int list, std::uint32_t sampleRate,
                        const StateWords& words = [](std::string_view state) { return std::string(state); });

struct AreaColourChoice {
    std::string_view text;
    std::uint32_t colour;  // 0x00BBGGRR
};

// The colours an area may be given by hand, in the order the setting dialog lists them.
inline constexpr std::array<AreaColourChoice, 5> kAreaColourChoices{{
    {HARKWELL_TEXT("harkwell::Areas", "赤"), 0xBFBFFF},
    {HARKWELL_TEXT("harkwell::Areas", "緑"), 0x9FDF9F},
    {HARKWELL_TEXT("harkwell::Areas", "青"), 0xFFBFBF},
    {HARKWELL_TEXT("harkwell::Areas", "黄"), 0xBFFFFF},
    {HARKWELL_TEXT("harkwell::Areas", "灰"), 0x9F9F9F},
}};

// The entry of the colour, or grey's for a colour not in the list (the
// current area's and a selection's).
std::size_t AreaColourChoiceOf(std::uint32_t colour);

}  // namespace harkwell
