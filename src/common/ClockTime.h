#pragma once

#include <cstdint>
#include <string>

namespace harkwell {

// Whole tenths of a second from a tune's start to `frame`, cut, not rounded:
// a time shown never lies after the frame it names.
std::uint64_t ClockTenths(std::uint64_t frame, std::uint32_t sampleRate);

// A frame as minutes, seconds and tenths, "m:ss.t" (cut, as ClockTenths);
// empty without a sample rate.
std::string ClockTime(std::uint64_t frame, std::uint32_t sampleRate);

}  // namespace harkwell
