#pragma once

#include "areas/PanelStretch.h"
#include "areas/SeparatorTable.h"

namespace harkwell {

// The panel's selection moved by one beat (`direction` -1 earlier, +1 later):
// the base note of the separator in force at the selection's start in the
// tune, as the beat lines are drawn. The selection keeps its length and
// stays within the stretch: a move that would leave it stops at the edge.
StretchSelection SelectionMovedByBeat(const SeparatorTable& table, const PanelStretch& stretch, int direction);

}  // namespace harkwell
