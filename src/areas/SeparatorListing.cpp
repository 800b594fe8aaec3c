/*
 * Builds the bar dialog's text for a separator, from its start and tempo, and reads the
 * milliseconds typed into the length box.
 */
#include "areas/SeparatorListing.h"

#include "common/ClockTime.h"

#include <algorithm>
#include <climits>
#include <cstdio>

namespace harkwell {

std::string SeparatorRow(const SeparatorTable& table, int index, std::uint32_t sampleRate)
{
    const std::uint32_t rate = sampleRate == 0 ? 44100 : sampleRate;
    // Whole seconds, truncated: a start of 441000 at 44100 is second 10.
    const auto start = static_cast<std::uint32_t>(table.start[static_cast<std::size_t>(index)]) / rate;
    char row[64];
    std::snprintf(row, sizeof row, kSeparatorRowPattern, start, table.Tempo(index, rate));
    return row;
}

std::string SeparatorStartInTenths(const SeparatorTable& table, int index, std::uint32_t sampleRate)
{
    const std::uint32_t rate = sampleRate == 0 ? 44100 : sampleRate;
    const std::int32_t start = table.start[static_cast<std::size_t>(index)];
    // A negative start is shown as 0.
    return ClockTime(static_cast<std::uint64_t>(std::max(start, 0)), rate);
}

int LeadingMilliseconds(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    // A sign is taken only right after the blanks.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long value = 0;
    // Digits stop adding once the value passes INT_MAX, so the long long cannot overflow;
    // "99999999999" gives INT_MAX and "12ms" gives 12.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        if (value <= INT_MAX) value = value * 10 + (text[i] - '0');
    if (negative) value = -value;
    if (value > INT_MAX) return INT_MAX;
    // A negated value past INT_MIN clamps to it.
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

}  // namespace harkwell
