#pragma once

#include "areas/SeparatorTable.h"

#include <QString>

#include <cstdint>

namespace harkwell {

// Whether the interface shows separator rows in its own pattern, with the
// start in minutes, seconds and tenths ("Start 0:12.6  100 bpm").
bool SeparatorRowsInTenths();

// The row of separator i as the interface shows it: the program's own
// pattern in whole seconds, or the translated one in tenths.
QString SeparatorRowText(const SeparatorTable& table, int index, std::uint32_t sampleRate);

}  // namespace harkwell
