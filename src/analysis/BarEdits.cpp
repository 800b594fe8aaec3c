/*
 * Keeps the bar being edited as a grid value, and each edit as a whole copy. Every edit builds a
 * changed copy and hands it to Change, which pushes the old grid for undoing and clears redo.
 * lastChord_ remembers where the last note write began, so a later note can join that chord.
 * Rests, removals, replacements, undo, redo and cursor moves all forget it.
 */
#include "analysis/BarEdits.h"

#include <algorithm>

namespace harkwell {

void BarEdits::Start(const ScoreGrid& grid)
{
    grid_ = grid;
    undo_.clear();
    redo_.clear();
    lastChord_.reset();
}

void BarEdits::Change(const ScoreGrid& after)
{
    // At kMaxUndo entries the oldest is erased from the front.
    if (undo_.size() >= kMaxUndo) undo_.erase(undo_.begin());
    undo_.push_back(grid_);
    redo_.clear();
    grid_ = after;
}

BarEdits::Outcome BarEdits::Write(int entry, int length)
{
    const int at = grid_.Cursor();
    if (at < 0 || at >= grid_.BarLength()) return Outcome::OutsideBar;
    ScoreGrid after = grid_;
    if (!after.Write(entry, length)) return Outcome::ChordFull;
    // The cursor stops at BarLength, one past the last position: with a bar of 16, cursor 12 and
    // length 8 it goes to 16, where the next Write gives OutsideBar.
    if (moveOn_) after.SetCursor(std::min(at + length, after.BarLength()));
    Change(after);
    return Outcome::Written;
}

BarEdits::Outcome BarEdits::WriteNote(int note, int length, bool joinLastChord)
{
    // Only while the grid still holds a note at the remembered start; otherwise this is an
    // ordinary write.
    if (joinLastChord && lastChord_ && grid_.IsNoteAt(*lastChord_)) {
        // The chord keeps its length, and the cursor its place.
        ScoreGrid after = grid_;
        after.SetCursor(*lastChord_);
        if (!after.Write(note, after.LengthAt(*lastChord_))) return Outcome::ChordFull;
        after.SetCursor(grid_.Cursor());
        Change(after);
        return Outcome::Written;
    }
    // Read before Write, which with move on moves the cursor past the note.
    const int at = grid_.Cursor();
    const Outcome outcome = Write(note, length);
    if (outcome == Outcome::Written) lastChord_ = at;
    return outcome;
}

BarEdits::Outcome BarEdits::WriteRest(int length)
{
    lastChord_.reset();
    return Write(ScoreGrid::kRest, length);
}

bool BarEdits::RemoveAt(int position)
{
    if (position < 0 || position >= grid_.BarLength()) return false;
    ScoreGrid after = grid_;
    if (!after.Remove(position)) return false;
    after.SetCursor(grid_.StartOf(position));
    Change(after);
    lastChord_.reset();
    return true;
}

void BarEdits::Replace(const ScoreGrid& bar)
{
    ScoreGrid after = bar;
    after.SetBarLength(grid_.BarLength());
    after.SetCursor(0);
    Change(after);
    lastChord_.reset();
}

bool BarEdits::Undo()
{
    if (undo_.empty()) return false;
    redo_.push_back(grid_);
    grid_ = undo_.back();
    undo_.pop_back();
    lastChord_.reset();
    return true;
}

bool BarEdits::Redo()
{
    if (redo_.empty()) return false;
    undo_.push_back(grid_);
    grid_ = redo_.back();
    redo_.pop_back();
    lastChord_.reset();
    return true;
}

void BarEdits::SetCursor(int cursor)
{
    grid_.SetCursor(cursor);
    lastChord_.reset();
}

void BarEdits::MoveCursor(int sixteenths)
{
    const int from = grid_.Cursor();
    const int last = grid_.BarLength() - 1;
    // A step right never takes a cursor past the bar's last position back into it.
    if (sixteenths > 0 && from >= last) return;
    // A cursor past the bar counts from BarLength: cursor 20 in a bar of 16, moved by -1, lands at
    // 15.
    SetCursor(std::clamp(std::min(from, grid_.BarLength()) + sixteenths, 0, last));
}

}  // namespace harkwell
