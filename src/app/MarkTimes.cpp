/*
 * Formats a mark's start, end and length as clock times in a pattern, putting each piece where %1,
 * %2 or %3 stands.
 */
#include "app/MarkTimes.h"

#include <algorithm>

namespace harkwell {

std::string MarkTimeText(std::uint32_t start, std::uint32_t end, std::uint32_t sampleRate, std::string_view pattern)
{
    if (sampleRate == 0 || (start == 0 && end == 0)) return {};
    // The mark may come in either order; the earlier frame is always shown first.
    const std::uint32_t first = std::min(start, end);
    const std::uint32_t last = std::max(start, end);
    // The length is the difference of the times shown, so that the three always agree.
    const std::uint64_t tenths = ClockTenths(last, sampleRate) - ClockTenths(first, sampleRate);
    const std::string length = std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
    const std::string pieces[] = {ClockTime(first, sampleRate), ClockTime(last, sampleRate), length};
    std::string text;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        // A % not followed by 1 to 3, or at the end, is copied as it is.
        if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1' && pattern[i + 1] <= '3') {
            text += pieces[pattern[i + 1] - '1'];
            ++i;
        } else {
            text += pattern[i];
        }
    }
    return text;
}

}  // namespace harkwell
