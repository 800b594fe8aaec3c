#pragma once

#include "analysis/ScoreGrid.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace harkwell {

// The edits of the bar being written: notes and rests at the cursor, the
// cursor's moves, removing a note, and undoing and redoing each of them.
// With "move on" the cursor goes past each note or rest written, so that a
// melody is written key after key; a note may still join the chord written
// just before.
class BarEdits {
public:
    // Edits kept for undoing; the oldest go first.
    static constexpr std::size_t kMaxUndo = 256;

    enum class Outcome {
        Written,
        ChordFull,  // a ninth note would join the chord
        OutsideBar, // the cursor lies past the bar: nothing is written
    };

    // A new bar to edit; what was done to the one before cannot be undone.
    void Start(const ScoreGrid& grid);
    const ScoreGrid& Grid() const { return grid_; }

    void SetMoveOn(bool on) { moveOn_ = on; }
    bool MoveOn() const { return moveOn_; }

    // A note of `length` sixteenths at the cursor, joining a chord that
    // starts there. With `joinLastChord` it joins the chord written last
    // instead, taking its length, and the cursor stays; when no chord was
    // written since the cursor last moved, it is an ordinary write.
    Outcome WriteNote(int note, int length, bool joinLastChord = false);
    Outcome WriteRest(int length);
    // Removes the note or chord that covers the position; the cursor goes
    // to where it began. False when there is none.
    bool RemoveAt(int position);
    bool RemoveAtCursor() { return RemoveAt(grid_.Cursor()); }

    // The whole bar replaced, as one edit (a draft of the bar); the cursor
    // goes to the bar's start.
    void Replace(const ScoreGrid& bar);

    // Each undo takes back one edit, cursor included; a new edit drops what
    // could have been redone.
    bool Undo();
    bool Redo();
    bool CanUndo() const { return !undo_.empty(); }
    bool CanRedo() const { return !redo_.empty(); }

    void SetCursor(int cursor);
    // Moves the cursor by `sixteenths`, left for a negative count, never
    // before the bar's first position nor past its last.
    void MoveCursor(int sixteenths);

private:
    // The grid after an edit, the one before it kept for undoing.
    void Change(const ScoreGrid& after);
    Outcome Write(int entry, int length);

    ScoreGrid grid_;
    std::vector<ScoreGrid> undo_;
    std::vector<ScoreGrid> redo_;
    bool moveOn_ = false;
    std::optional<int> lastChord_;  // where the chord written last begins
};

}  // namespace harkwell
