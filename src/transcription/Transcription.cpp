/*
 * Small lookups and conversions for a transcription. They find and replace written bars in the
 * start-sorted list and name time signatures and base notes by table index and back. They also
 * derive bar lengths in sixteenths and frames, and copy separators to and from the fixed-size
 * SeparatorTable. Out-of-range indexes fall back to entry 0, an empty name or a default of 4
 * rather than reading past a table.
 */
#include "transcription/Transcription.h"

#include <algorithm>

namespace harkwell {

namespace {

// Indexed by base-note number, from 0 for an eighth up to 3 for a whole.
constexpr std::array<std::string_view, 4> kBaseNoteNames{"eighth", "quarter", "half", "whole"};

bool InRange(int index, std::size_t size) { return index >= 0 && static_cast<std::size_t>(index) < size; }

}  // namespace

// Binary search by start frame, so the bars must stay sorted by start, as KeepBar keeps them. Only
// an exact start match is returned.
const WrittenBar* Transcription::BarAt(std::uint32_t start) const
{
    const auto at = std::lower_bound(bars.begin(), bars.end(), start,
                                     [](const WrittenBar& bar, std::uint32_t frame) { return bar.start < frame; });
    return at != bars.end() && at->start == start ? &*at : nullptr;
}

// Replaces the bar with the same start, or inserts the new one at its sorted place, so no two bars
// share a start.
void Transcription::KeepBar(WrittenBar bar)
{
    const auto at = std::lower_bound(bars.begin(), bars.end(), bar.start,
                                     [](const WrittenBar& kept, std::uint32_t frame) { return kept.start < frame; });
    if (at != bars.end() && at->start == bar.start)
        *at = std::move(bar);
    else
        bars.insert(at, std::move(bar));
}

std::string_view TimeSignatureName(int time)
{
    return InRange(time, kTimeSignatureTable.size()) ? kTimeSignatureTable[static_cast<std::size_t>(time)].name
                                                     : std::string_view{};
}

std::optional<int> TimeSignatureFromName(std::string_view name)
{
    for (std::size_t i = 0; i < kTimeSignatureTable.size(); ++i)
        if (kTimeSignatureTable[i].name == name) return static_cast<int>(i);
    return std::nullopt;
}

std::string_view BaseNoteName(int base)
{
    return InRange(base, kBaseNoteNames.size()) ? kBaseNoteNames[static_cast<std::size_t>(base)] : std::string_view{};
}

std::optional<int> BaseNoteFromName(std::string_view name)
{
    for (std::size_t i = 0; i < kBaseNoteNames.size(); ++i)
        if (kBaseNoteNames[i] == name) return static_cast<int>(i);
    return std::nullopt;
}

int SixteenthsPerBar(int time)
{
    const int safe = InRange(time, kTimeSignatureTable.size()) ? time : 0;
    return 4 * kTimeSignatureTable[static_cast<std::size_t>(safe)].beats;
}

// Only 6/8 groups its beats in dotted quarters of six sixteenths.
int SixteenthsPerBeat(int time) { return TimeSignatureName(time) == "6/8" ? 6 : 4; }

// Reads the digit before the slash of the name, so "6/8" gives 6; TimeDenominator reads the one
// after it. An out-of-range index gives 4.
int TimeNumerator(int time)
{
    const std::string_view name = TimeSignatureName(time);
    return name.empty() ? 4 : name[0] - '0';
}

int TimeDenominator(int time)
{
    const std::string_view name = TimeSignatureName(time);
    return name.empty() ? 4 : name[2] - '0';
}

// Builds a one-entry table, with an out-of-range base or time replaced by 0, and lets
// SeparatorTable::BarLength compute the length.
std::int64_t BarFrames(const WorkSeparator& separator)
{
    SeparatorTable table;
    table.baseNote[0] = InRange(separator.base, kNoteValueTable.size()) ? separator.base : 0;
    table.timeSignature[0] = InRange(separator.time, kTimeSignatureTable.size()) ? separator.time : 0;
    table.baseLength[0] = separator.baseLength;
    return table.BarLength(0);
}

std::vector<WorkSeparator> SeparatorsFromTable(const SeparatorTable& table)
{
    std::vector<WorkSeparator> separators;
    // At least one separator comes out even if the table claims none, and negative starts become
    // frame 0.
    const int count = std::clamp(table.separatorCount, 1, kMaxSeparators);
    for (int i = 0; i < count; ++i) {
        const auto at = static_cast<std::size_t>(i);
        WorkSeparator separator;
        separator.start = static_cast<std::uint32_t>(std::max(table.start[at], 0));
        separator.time = table.timeSignature[at];
        separator.base = table.baseNote[at];
        separator.baseLength = table.baseLength[at];
        separators.push_back(separator);
    }
    return separators;
}

SeparatorTable SeparatorsToTable(const std::vector<WorkSeparator>& separators)
{
    SeparatorTable table;
    const std::size_t count = std::min<std::size_t>(separators.size(), kMaxSeparators);
    for (std::size_t i = 0; i < count; ++i) {
        // Starts past the int32 range are capped at its maximum, and separators beyond
        // kMaxSeparators are dropped. An empty list still counts as one separator, left at the
        // table's defaults.
        table.start[i] = static_cast<std::int32_t>(std::min<std::uint32_t>(separators[i].start, INT32_MAX));
        table.timeSignature[i] = separators[i].time;
        table.baseNote[i] = separators[i].base;
        table.baseLength[i] = separators[i].baseLength;
    }
    table.separatorCount = count == 0 ? 1 : static_cast<int>(count);
    return table;
}

}  // namespace harkwell
