/*
 * Holds tempo separators in fixed-size parallel arrays of start frame, base note, time signature
 * and base length (frames per base note). Separator 0 sits at frame 0 and the starts rise
 * strictly. Inserting and deleting keep these rules, and Repair restores them on data read in. Bar
 * lines across the tune and bar and beat lines within a stretch come from walks that step from the
 * first start and jump to the next separator's start whenever a step reaches it.
 */
#include "areas/SeparatorTable.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace harkwell {

namespace {

// Truncates toward zero into the 32-bit range; what cannot be a number is 0.
int TruncateToInt(double value)
{
    // NaN and infinity give 0; values outside int saturate at its ends.
    if (!std::isfinite(value)) return 0;
    if (value >= std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (value <= std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

bool InTable(std::int32_t index, std::size_t size) { return index >= 0 && static_cast<std::size_t>(index) < size; }

}  // namespace

double SeparatorTable::NoteValueOf(int index) const
{
    const std::int32_t note = baseNote[static_cast<std::size_t>(index)];
    // A note index outside kNoteValueTable falls back to entry 0.
    return kNoteValueTable[InTable(note, kNoteValueTable.size()) ? static_cast<std::size_t>(note) : 0].eighths;
}

int SeparatorTable::BeatsOf(int index) const
{
    const std::int32_t signature = timeSignature[static_cast<std::size_t>(index)];
    return kTimeSignatureTable[InTable(signature, kTimeSignatureTable.size()) ? static_cast<std::size_t>(signature) : 0]
        .beats;
}

std::int64_t SeparatorTable::BarLength(int index) const
{
    // Frames per quarter, truncated, times the beats: a base note of 1 eighth with length 11025
    // gives 22050 per quarter, and 4 beats give 88200.
    const auto quarter = static_cast<std::int64_t>(baseLength[static_cast<std::size_t>(index)] / (NoteValueOf(index) * 0.5));
    return quarter * BeatsOf(index);
}

void SeparatorTable::InsertSeparator(std::int32_t position)
{
    // Separator 0 holds frame 0, so nothing may go before it.
    if (position < 0) return;
    // k is the insertion index; when no start lies after position, the new separator goes at the
    // end.
    int k = separatorCount;
    for (int i = 0; i < separatorCount; ++i) {
        // A separator at the same frame already exists, so nothing changes.
        if (start[static_cast<std::size_t>(i)] == position) return;
        if (start[static_cast<std::size_t>(i)] > position) {
            k = i;
            break;
        }
    }
    // A full table refuses the insert; the duplicate search runs first.
    if (separatorCount >= kMaxSeparators) return;
    for (int i = separatorCount; i > k; --i) {
        const auto to = static_cast<std::size_t>(i), from = static_cast<std::size_t>(i - 1);
        baseNote[to] = baseNote[from];
        timeSignature[to] = timeSignature[from];
        baseLength[to] = baseLength[from];
        start[to] = start[from];
    }
    const auto at = static_cast<std::size_t>(k);
    const auto source = at - 1;  // k >= 1: a position >= 0 comes after separator 0
    // The new separator copies the one that governed this position, so the lines keep their
    // spacing until it is edited.
    baseNote[at] = baseNote[source];
    timeSignature[at] = timeSignature[source];
    baseLength[at] = baseLength[source];
    start[at] = position;
    ++separatorCount;
}

bool SeparatorTable::DeleteSeparator(int index)
{
    // Separator 0 cannot be deleted.
    if (index <= 0 || index >= separatorCount) return false;
    for (int i = index; i + 1 < separatorCount; ++i) {
        const auto to = static_cast<std::size_t>(i), from = static_cast<std::size_t>(i + 1);
        baseNote[to] = baseNote[from];
        timeSignature[to] = timeSignature[from];
        baseLength[to] = baseLength[from];
        start[to] = start[from];
    }
    --separatorCount;
    return true;
}

bool SeparatorTable::SetBaseLength(int index, std::int32_t frames)
{
    if (frames < kMinBaseLength || index < 0 || index >= separatorCount) return false;
    baseLength[static_cast<std::size_t>(index)] = frames;
    return true;
}

int SeparatorTable::SeparatorAt(std::int32_t position) const
{
    // Gives the last separator starting at or before position, which is the governing one because
    // starts rise; a position before every start gives 0.
    int found = 0;
    for (int i = 0; i < separatorCount; ++i)
        if (start[static_cast<std::size_t>(i)] <= position) found = i;
    return found;
}

void SeparatorTable::ChangeBaseNote(int index, int newBaseNote)
{
    if (!InTable(newBaseNote, kNoteValueTable.size())) return;
    const auto at = static_cast<std::size_t>(index);
    // The length scales with the note value, so the tempo stays the same: halving the note's
    // eighths halves the base length, 22050 becoming 11025.
    const double ratio = kNoteValueTable[static_cast<std::size_t>(newBaseNote)].eighths / NoteValueOf(index);
    // Lengths read from a file may be a few frames; a length of 0 would stop
    // the bar lines and be replaced by the default at the next load.
    baseLength[at] = std::max(TruncateToInt(ratio * baseLength[at]), 1);
    baseNote[at] = newBaseNote;
}

int SeparatorTable::Tempo(int index, std::uint32_t sampleRate) const
{
    if (sampleRate == 0) return 0;
    const double seconds = baseLength[static_cast<std::size_t>(index)] / static_cast<double>(sampleRate);
    // Quarter notes per minute, 60 * eighths/2 / seconds: length 22050 at 44100 with 2 eighths is
    // 0.5 seconds, giving 120.
    return TruncateToInt(60.0 / ((1.0 / (NoteValueOf(index) * 0.5)) * seconds));
}

bool SeparatorTable::SetTempo(int index, int bpm, std::uint32_t sampleRate)
{
    if (bpm <= 0 || sampleRate == 0 || index < 0 || index >= separatorCount) return false;
    const std::size_t at = static_cast<std::size_t>(index);
    const std::int32_t before = baseLength[at];
    // The inverse of Tempo: 120 bpm at 44100 with 2 eighths gives 22050 frames.
    const double frames = 60.0 / bpm * sampleRate * NoteValueOf(index) * 0.5;
    // Also false for NaN, which compares false.
    if (!(frames < std::numeric_limits<std::int32_t>::max())) return false;
    // The tempo shown is truncated: step from the nearest length to one that shows `bpm`.
    std::int32_t length = std::max<std::int32_t>(static_cast<std::int32_t>(std::lround(frames)), 1);
    baseLength[at] = length;
    while (Tempo(index, sampleRate) < bpm && length > 1) baseLength[at] = --length;
    while (Tempo(index, sampleRate) > bpm) baseLength[at] = ++length;
    // Stepping may end below kMinBaseLength, or no length may show exactly bpm when neighbouring
    // lengths jump over it; then the old length is put back.
    if (length < kMinBaseLength || Tempo(index, sampleRate) != bpm) {
        baseLength[at] = before;
        return false;
    }
    return true;
}

int SeparatorTable::LengthMilliseconds(int index, std::uint32_t sampleRate) const
{
    if (sampleRate == 0) return 0;
    return TruncateToInt(baseLength[static_cast<std::size_t>(index)] / static_cast<double>(sampleRate) * 1000.0);
}

bool SeparatorTable::Repair()
{
    // A count out of range, or a first start other than 0, resets the whole table to its defaults.
    if (separatorCount < 1 || separatorCount > kMaxSeparators || start[0] != 0) {
        *this = SeparatorTable();
        return false;
    }
    bool intact = true;
    for (int i = 1; i < separatorCount; ++i) {
        // The table is cut at the first start that does not come after the one before it; the
        // separators from there on are dropped.
        if (start[static_cast<std::size_t>(i)] <= start[static_cast<std::size_t>(i - 1)]) {
            separatorCount = i;
            intact = false;
            break;
        }
    }
    for (int i = 0; i < kMaxSeparators; ++i) {
        const auto at = static_cast<std::size_t>(i);
        const bool used = i < separatorCount;
        // Unused slots are zeroed as well, but a change there does not count as damage.
        if (!InTable(baseNote[at], kNoteValueTable.size()) || (!used && baseNote[at] != 0)) {
            intact = intact && !used;
            baseNote[at] = 0;
        }
        if (!InTable(timeSignature[at], kTimeSignatureTable.size()) || (!used && timeSignature[at] != 0)) {
            intact = intact && !used;
            timeSignature[at] = 0;
        }
        // Only a used slot with a length at or below 0 gets kDefaultBaseLength.
        if (used && baseLength[at] <= 0) {
            intact = false;
            baseLength[at] = kDefaultBaseLength;
        }
    }
    return intact;
}

std::int32_t FramesFromMilliseconds(int ms, std::uint32_t sampleRate)
{
    // Non-positive milliseconds and a rate of 0 give 0 frames.
    if (ms <= 0 || sampleRate == 0) return 0;
    const double rate = sampleRate;
    // Truncation may land a frame short of ms when converted back, so frames rise until
    // LengthMilliseconds' conversion reads at least ms.
    std::int64_t frames = static_cast<std::int64_t>(ms * rate * 0.001);
    while (static_cast<std::int64_t>(static_cast<double>(frames) / rate * 1000.0) < ms) ++frames;
    return static_cast<std::int32_t>(std::min<std::int64_t>(frames, std::numeric_limits<std::int32_t>::max()));
}

std::vector<BarLine> TuneBarLines(const SeparatorTable& table, std::int64_t frames, std::size_t limit)
{
    std::vector<BarLine> lines;
    // One line per bar from separator 0; a step that reaches the next start jumps to it: with
    // separators at 0 and 100000 and bars of 88200, the lines are 0, 88200 and 100000.
    std::int64_t p = table.start[0];
    int i = 0;
    while (p < frames && lines.size() < limit) {
        lines.push_back({static_cast<std::int32_t>(p), kBarLineColour});
        const std::int64_t step = table.BarLength(i);
        // A bar of no frames would never advance, so the walk ends there.
        if (step < 1) break;
        p += step;
        if (i < table.separatorCount - 1 && p >= table.start[static_cast<std::size_t>(i + 1)]) {
            ++i;
            p = table.start[static_cast<std::size_t>(i)];
        }
    }
    return lines;
}

namespace {

// The first bar line at or after frame t that the walk of TuneBarLines draws,
// found without walking: to the separator governing t, then by whole bars.
// -1 when the walk ends before t.
std::int64_t FirstBarLineFrom(const SeparatorTable& table, std::int64_t t)
{
    const std::int64_t first = table.start[0];
    // A t at or before separator 0 gives its start.
    if (t <= first) return first;
    int i = 0;
    // A bar of no frames before t's separator ends the walk in TuneBarLines before t, hence -1.
    while (i < table.separatorCount - 1 && table.start[static_cast<std::size_t>(i + 1)] <= t) {
        if (table.BarLength(i) < 1) return -1;
        ++i;
    }
    const std::int64_t origin = table.start[static_cast<std::size_t>(i)];
    const std::int64_t bar = table.BarLength(i);
    // The walk draws a separator's start even when its bar length is under 1.
    if (t == origin) return origin;
    if (bar < 1) return -1;
    // Rounds up to a whole bar: origin 0, bar 88200 and t 100000 give 176400; if that reaches the
    // next separator, its start is the line.
    const std::int64_t p = origin + (t - origin + bar - 1) / bar * bar;
    if (i < table.separatorCount - 1 && p >= table.start[static_cast<std::size_t>(i + 1)])
        return table.start[static_cast<std::size_t>(i + 1)];
    return p;
}

}  // namespace

std::vector<BarLine> VisibleTuneBarLines(const SeparatorTable& table, std::int64_t first, std::int64_t end,
                                         std::int64_t frames, std::int64_t columns, std::size_t limit)
{
    end = std::min(end, frames);
    std::vector<BarLine> lines;
    // An empty view, no columns or a limit of 0 give no lines.
    if (first >= end || columns < 1 || limit == 0) return lines;
    const std::int64_t span = end - first;
    // The first frame of the column after the one that frame p is drawn on.
    const auto nextColumnStart = [&](std::int64_t p) {
        // Column of p among columns spread over [first, end), and the next column's start by
        // ceiling: span 1000 in 10 columns puts 250 in column 2, next column starting at 300.
        const std::int64_t column = (p - first) * columns / span;
        return first + ((column + 1) * span + columns - 1) / columns;
    };
    const auto collect = [&](bool onePerColumn, std::size_t most) {
        lines.clear();
        for (std::int64_t t = first; lines.size() < most;) {
            const std::int64_t p = FirstBarLineFrom(table, t);
            if (p < 0 || p >= end) break;
            lines.push_back({static_cast<std::int32_t>(p), kBarLineColour});
            t = onePerColumn ? std::max(p + 1, nextColumnStart(p)) : p + 1;
        }
    };
    // The first pass stops at limit + 1 lines, which only shows whether there are too many; if so,
    // the second keeps at most one line per column, so the lines spread over the whole view
    // instead of filling only its start.
    collect(false, limit + 1);
    if (lines.size() > limit) collect(true, limit);
    return lines;
}

std::vector<BarLine> StretchBarAndBeatLines(const SeparatorTable& table, std::int64_t dataStart, std::int64_t length,
                                            std::size_t limit)
{
    std::vector<BarLine> lines;
    const std::int64_t end = dataStart + length;
    // Separator 0 at or after the stretch's end gives no lines.
    if (table.start[0] >= end) return lines;

    // Lines up to the stretch's first frame are not drawn and do not count
    // beats, so the walk may jump there: to the separator governing it, then
    // by whole base notes.
    std::int64_t p = table.start[0];
    int i = 0;
    const auto lengthOf = [&table](int index) { return std::int64_t{table.baseLength[static_cast<std::size_t>(index)]}; };
    while (i < table.separatorCount - 1 && table.start[static_cast<std::size_t>(i + 1)] <= dataStart) {
        if (lengthOf(i) < 1) return lines;
        ++i;
        p = table.start[static_cast<std::size_t>(i)];
    }
    // p moves to the last base-note step at or before dataStart.
    if (lengthOf(i) >= 1 && p < dataStart) p += (dataStart - p) / lengthOf(i) * lengthOf(i);

    int beat = 0;
    while (p < end && lines.size() < limit) {
        // A line at the stretch's first frame is not drawn, and positions are relative to the
        // stretch; beats count from the first line drawn, so that line has the bar colour.
        if (p > dataStart) {
            lines.push_back({static_cast<std::int32_t>(p - dataStart), beat == 0 ? kBarLineColour : kBeatLineColour});
            ++beat;
            // Lines per bar are the beats times 2 over the note's eighths: 4 beats with 1-eighth
            // notes make every 8th line a bar line.
            if (beat == static_cast<int>(2 * table.BeatsOf(i) / table.NoteValueOf(i))) beat = 0;
        }
        const std::int64_t step = lengthOf(i);
        if (step < 1) break;
        p += step;
        if (i < table.separatorCount - 1 && p >= table.start[static_cast<std::size_t>(i + 1)]) {
            ++i;
            p = table.start[static_cast<std::size_t>(i)];
            // A new separator starts a new bar, so the beat count starts again.
            beat = 0;
        }
    }
    return lines;
}

}  // namespace harkwell
