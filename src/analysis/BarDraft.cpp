/*
 * Turns a guessed draft into a grid bar: the bar is written as one rest, then notes are grouped by
 * start, checked to lie inside the bar and within 0 to 127, and each group is written low to high
 * as one chord. Cursor moves position each chord and return to the start.
 */
#include "analysis/BarDraft.h"

#include <algorithm>
#include <map>

namespace harkwell {

ScoreGrid DraftGrid(const std::vector<DraftNote>& notes, int barLength)
{
    ScoreGrid grid;
    grid.SetBarLength(barLength);
    grid.SetCursor(0);
    (void)grid.Write(ScoreGrid::kRest, grid.BarLength());
    std::map<int, std::vector<const DraftNote*>> starts;
    for (const DraftNote& n : notes)
        if (n.position >= 0 && n.position < grid.BarLength() && n.note >= 0 && n.note < 128) starts[n.position].push_back(&n);
    for (auto at = starts.begin(); at != starts.end(); ++at) {
        std::sort(at->second.begin(), at->second.end(), [](const DraftNote* a, const DraftNote* b) { return a->note < b->note; });
        const auto next = std::next(at);
        const int end = next == starts.end() ? grid.BarLength() : next->first;
        int length = 1;
        for (const DraftNote* n : at->second) length = std::max(length, n->length);
        // Length is at least 1 and cut at the next start or bar end: in a bar of 16, a longest
        // note of 6 at 0 with the next start at 4 gets 4.
        length = std::min(length, end - at->first);
        grid.SetCursor(at->first);
        // A chord holds eight notes at most: the rest of a larger one is left out.
        for (const DraftNote* n : at->second) (void)grid.Write(n->note, length);
    }
    grid.SetCursor(0);
    return grid;
}

}  // namespace harkwell
