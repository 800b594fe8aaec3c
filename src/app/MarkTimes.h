#pragma once

#include "common/ClockTime.h"
#include "common/TextMarks.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace harkwell {

// How the mark's times read under the tune's picture: its start, its end and
// its length ("0:12.3 – 0:15.8, 3.5 s").
inline constexpr std::string_view kMarkTimesPattern = HARKWELL_TEXT("harkwell::MarkTimes", "%1 – %2, %3 s");

// The mark's times in `pattern` (%1 the start, %2 the end, %3 the length in
// seconds, the difference of the two as shown). Empty without a sample rate
// or a mark.
std::string MarkTimeText(std::uint32_t start, std::uint32_t end, std::uint32_t sampleRate,
                         std::string_view pattern = kMarkTimesPattern);

}  // namespace harkwell
