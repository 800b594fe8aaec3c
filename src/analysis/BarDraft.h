#pragma once

#include "analysis/BarGuess.h"
#include "analysis/ScoreGrid.h"

#include <vector>

namespace harkwell {

// The bar as the grid writes it from a guessed draft: each start a chord of
// its notes (low to high), as long as the longest of them and cut at the next start and at
// the bar's end, and rests in the time between. The cursor is at the bar's start.
ScoreGrid DraftGrid(const std::vector<DraftNote>& notes, int barLength);

}  // namespace harkwell
