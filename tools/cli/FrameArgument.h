#pragma once

#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>

namespace harkwell::cli {

// A frame number given on the command line: digits only, not negative.
inline std::optional<std::int64_t> FrameArgument(std::string_view text)
{
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 0) return std::nullopt;
    return value;
}

}  // namespace harkwell::cli
