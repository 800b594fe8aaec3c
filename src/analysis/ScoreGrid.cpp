/*
 * Edits one bar of sixteenth positions in place. Write puts a note, a chord member or a rest at
 * the cursor and lays holds after it. Remove turns a note back into silence. LengthAt and StartOf
 * find a value's extent by walking over the holds. A position that is rewritten whole goes through
 * MakeSingle, which clears all eight entries first.
 */
#include "analysis/ScoreGrid.h"

#include <algorithm>

namespace harkwell {

void ScoreGrid::MakeSingle(int position, int entry)
{
    Position& slot = Slot(position);
    slot.entries = {};
    slot.entries[0] = entry;
    slot.count = 1;
}

void ScoreGrid::SetBarLength(int sixteenths)
{
    // A bar of 0 or less becomes 1, and one over 16 becomes 16. The loop then empties every slot
    // past the bar.
    barLength_ = std::clamp(sixteenths, 1, kPositions);
    for (int p = barLength_; p < kPositions; ++p) Slot(p) = {};
}

bool ScoreGrid::Write(int entry, int length)
{
    if (cursor_ < 0 || cursor_ >= barLength_) return false;
    Position& first = Slot(cursor_);
    const bool startsChord = first.count > 0 && first.entries[0] >= 0;
    if (entry >= 0 && startsChord && first.count >= kMaxChord) return false;

    // A note over what was no note: what remains of the overwritten value becomes a rest.
    const bool noteOverNoNote = entry >= 0 && !startsChord;
    if (entry >= 0 && startsChord) {
        first.entries[static_cast<std::size_t>(first.count++)] = entry;
    } else {
        MakeSingle(cursor_, entry);
    }
    int p = cursor_ + 1;
    for (int step = 1; step < length; ++step, ++p) {
        if (p >= barLength_) return true;
        MakeSingle(p, kHeld);
    }
    // For example, a rest of 8 at 0 fills position 0 and holds 1..7. Writing a note of 2 there
    // leaves 2 still held, so 2 becomes a rest covering 2..7.
    if (noteOverNoNote && p < barLength_ && IsHeld(p)) MakeSingle(p, kRest);
    return true;
}

int ScoreGrid::LengthAt(int position) const
{
    int length = 1;
    for (int p = position + 1; p < barLength_ && IsHeld(p); ++p) ++length;
    return length;
}

int ScoreGrid::StartOf(int position) const
{
    int start = position;
    while (start > 0 && IsHeld(start)) --start;
    return start;
}

bool ScoreGrid::Remove(int position)
{
    if (position < 0 || position >= barLength_) return false;
    const int start = StartOf(position);
    if (!IsNoteAt(start)) return false;
    const int end = start + LengthAt(start);
    // The silence joins a rest before it, and a rest after it joins the silence.
    const bool restBefore = start > 0 && IsRestAt(StartOf(start - 1));
    // For example, with a rest at 0..3, a note at 4..7 and a rest at 8..15, removing at 5 makes 4
    // a hold and then 8 a hold, which gives one rest over 0..15.
    MakeSingle(start, restBefore ? kHeld : kRest);
    if (end < barLength_ && IsRestAt(end)) MakeSingle(end, kHeld);
    return true;
}

}  // namespace harkwell
