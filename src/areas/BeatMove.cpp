/*
 * Shifts the panel's selection by one base-note length of the separator in force, keeping its
 * length and clamping it into the stretch.
 */
#include "areas/BeatMove.h"

#include <algorithm>
#include <cstdint>

namespace harkwell {

StretchSelection SelectionMovedByBeat(const SeparatorTable& table, const PanelStretch& stretch, int direction)
{
    StretchSelection moved = stretch.selection;
    // start and end may come in either order; the result always has start <= end.
    const std::int64_t first = std::min(moved.start, moved.end);
    const std::int64_t last = std::max(moved.start, moved.end);
    const std::int64_t length = last - first;
    const std::int64_t room = std::int64_t{stretch.dataLength} - length;
    // With no direction, or a selection longer than the stretch, the selection comes back
    // unchanged.
    if (direction == 0 || room < 0) return moved;
    // Table positions are int32, so the tune position is capped at INT32_MAX.
    const std::int64_t inTune = std::min<std::int64_t>(std::int64_t{stretch.dataStart} + first, INT32_MAX);
    const int inForce = table.SeparatorAt(static_cast<std::int32_t>(inTune));
    const std::int64_t beat = table.baseLength[static_cast<std::size_t>(inForce)];
    if (beat < 1) return moved;
    // Example: first 100, length 50, stretch 1000 gives room 950; a later beat of 2000 stops at
    // 950, so the selection ends at 1000.
    const std::int64_t start = std::clamp<std::int64_t>(first + (direction < 0 ? -beat : beat), 0, room);
    moved.start = static_cast<std::uint32_t>(start);
    moved.end = static_cast<std::uint32_t>(start + length);
    moved.dragging = false;
    return moved;
}

}  // namespace harkwell
