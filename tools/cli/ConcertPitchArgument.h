#pragma once

#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>

namespace harkwell::cli {

// The A4 of --a4 HZ: a plain decimal number from 415 to 466, the concert
// pitches a tune may be set to.
inline std::optional<double> ConcertPitchArgument(std::string_view text)
{
    constexpr double kLowest = 415.0;
    constexpr double kHighest = 466.0;
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value) || value < kLowest ||
        value > kHighest)
        return std::nullopt;
    return value;
}

}  // namespace harkwell::cli
