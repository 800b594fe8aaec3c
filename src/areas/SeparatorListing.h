#pragma once

#include "areas/SeparatorTable.h"
#include "common/TextMarks.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace harkwell {

// The pattern of a separator row, as the bar dialog shows it in the program's
// own language: the start in whole seconds and the tempo. The English
// interface translates it into a pattern of its own, with the start in
// minutes, seconds and tenths as %1 and the tempo as %2.
inline constexpr char kSeparatorRowPattern[] = HARKWELL_TEXT("harkwell::Separators", "開始位置 %03u 秒  %d bpm");

// The bar dialog's row of separator i in kSeparatorRowPattern: its start in
// whole seconds and its tempo.
std::string SeparatorRow(const SeparatorTable& table, int index, std::uint32_t sampleRate);

// The start of separator i in minutes, seconds and tenths ("0:12.6"), read
// as the mark's times are, so that the two agree.
std::string SeparatorStartInTenths(const SeparatorTable& table, int index, std::uint32_t sampleRate);

// Milliseconds typed into the separator's length box: the whole number the
// text begins with (after blanks, with an optional sign), 0 when it begins
// with none, clamped to the range of an int.
int LeadingMilliseconds(std::string_view text);

}  // namespace harkwell
