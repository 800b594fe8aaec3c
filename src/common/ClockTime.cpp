#include "common/ClockTime.h"

#include <cstdio>

namespace harkwell {

std::uint64_t ClockTenths(std::uint64_t frame, std::uint32_t sampleRate)
{
    // Frames of a tune are below 2^32, so ten times them still fit.
    return sampleRate == 0 ? 0 : frame * 10 / sampleRate;
}

std::string ClockTime(std::uint64_t frame, std::uint32_t sampleRate)
{
    if (sampleRate == 0) return {};
    const std::uint64_t tenths = ClockTenths(frame, sampleRate);
    char text[48];
    std::snprintf(text, sizeof text, "%llu:%02llu.%llu", static_cast<unsigned long long>(tenths / 600),
                  static_cast<unsigned long long>(tenths / 10 % 60), static_cast<unsigned long long>(tenths % 10));
    return text;
}

}  // namespace harkwell
