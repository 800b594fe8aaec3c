#pragma once

#include "audio/ListeningSettings.h"

#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace harkwell {

// Which values each listening setting may hold, for the readers of the files
// that keep them: a value outside them falls back to the default.
namespace listening {

inline bool IsSpeed(double speed)
{
    return std::isfinite(speed) && speed >= ListeningSettings::kMinSpeed - 1e-9 &&
           speed <= ListeningSettings::kMaxSpeed + 1e-9;
}

inline constexpr double kLoopGaps[] = {0.0, 0.5, 1.0, 2.0};

inline bool IsLoopGap(double seconds)
{
    for (const double gap : kLoopGaps)
        if (seconds == gap) return true;
    return false;
}

inline bool IsSemitones(long long semitones)
{
    return semitones >= -ListeningSettings::kMaxSemitones && semitones <= ListeningSettings::kMaxSemitones;
}

inline bool IsCents(long long cents)
{
    return cents >= -ListeningSettings::kMaxCents && cents <= ListeningSettings::kMaxCents;
}

inline bool IsTuning(double hz)
{
    return std::isfinite(hz) && hz >= ListeningSettings::kMinA4Hz && hz <= ListeningSettings::kMaxA4Hz;
}

// The engines by the names the files keep.
inline std::string_view EngineName(StretchEngine engine) { return engine == StretchEngine::Splice ? "splice" : "fine"; }

inline std::optional<StretchEngine> EngineFromName(std::string_view name)
{
    if (name == "fine") return StretchEngine::Fine;
    if (name == "splice") return StretchEngine::Splice;
    return std::nullopt;
}

}  // namespace listening

// Listening settings as a file gave them: the values it held that were of no
// use are named in `fallbacks` ("cents: 99"), and have their defaults.
struct ListeningRead {
    ListeningSettings settings;
    std::vector<std::string> fallbacks;
};

}  // namespace harkwell
