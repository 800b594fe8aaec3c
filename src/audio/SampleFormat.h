#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace harkwell {

// One PCM sample of 8 (unsigned) or 16 (signed, little-endian) bits as a
// float at ±1 full scale, and back, rounded and clipped.
inline float SampleToFloat(const std::uint8_t* p, std::uint16_t bits)
{
    if (bits == 8) return static_cast<float>(static_cast<int>(p[0]) - 128) / 128.0f;
    return static_cast<float>(static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | p[1] << 8))) / 32768.0f;
}

inline void FloatToSample(float value, std::uint8_t* p, std::uint16_t bits)
{
    if (bits == 8) {
        const long v = std::lround(value * 128.0f) + 128;
        p[0] = static_cast<std::uint8_t>(std::clamp(v, 0L, 255L));
        return;
    }
    const long clipped = std::clamp(std::lround(value * 32768.0f), -32768L, 32767L);
    const auto v = static_cast<std::uint16_t>(static_cast<std::int16_t>(clipped));
    p[0] = static_cast<std::uint8_t>(v & 0xFF);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

inline std::uint8_t SilenceByte(std::uint16_t bits) { return bits == 8 ? 0x80 : 0; }

}  // namespace harkwell
