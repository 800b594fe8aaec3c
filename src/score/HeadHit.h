#pragma once

#include "score/StaffLayout.h"

#include <cstdint>
#include <vector>

namespace harkwell {

// Whether a point of the staff's picture lies on a head of the chord of
// `pitches` at `time` ticks into a bar `span` ticks across, where the staff
// draws it: the heads of a second side by side, pitches off the staff never.
bool HitsChordHead(const StaffLayout& layout, std::int32_t span, std::int32_t time, const std::vector<int>& pitches,
                   double x, double y);

}  // namespace harkwell
