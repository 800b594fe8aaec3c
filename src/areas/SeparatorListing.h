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

// The bar dialog's row of separator i: "開始位置 %03d 秒  %d bpm", its start
// in whole seconds and its tempo.
std::string SeparatorRow(const SeparatorTable& table, int index, std::uint32_t sampleRate);

// The start of separator i in minutes, seconds and tenths: "0:12.6".
std::string SeparatorStartInTenths(const SeparatorTable& table, int index, std::uint32_t sampleRate);

// Seconds in minutes, seconds and tenths, rounded to the nearest tenth:
// "0:12.6", "61:00.0"; negative and non-finite seconds read as 0.
std::string MinutesSecondsTenths(double seconds);

// Milliseconds typed into the separator's length box: the whole number the
// text begins with (after blanks, with an optional sign), 0 when it begins
// with none, clamped to the range of an int.
int LeadingMilliseconds(std::string_view text);

}  // namespace harkwell
