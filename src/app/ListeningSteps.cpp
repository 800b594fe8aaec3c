/*
 * Moves the listening speed and transpose by whole steps, keeping speed on a grid of kSpeedStep
 * multiples between kMinSpeed and kMaxSpeed, and transpose within plus or minus kMaxSemitones.
 */
#include "app/ListeningSteps.h"

#include <algorithm>
#include <cmath>

namespace harkwell {

namespace {

constexpr double kStepsPerUnit = 1.0 / ListeningSettings::kSpeedStep;  // 20

}  // namespace

double SpeedOnGrid(double speed)
{
    if (std::isnan(speed)) return 1.0;
    // Counted in whole steps, so that 0.05 added twenty times is exactly 1.00.
    const double steps = std::round(std::clamp(speed, ListeningSettings::kMinSpeed, ListeningSettings::kMaxSpeed) *
                                    kStepsPerUnit);
    return steps / kStepsPerUnit;
}

ListeningSettings WithSpeedSteps(ListeningSettings settings, int steps)
{
    // The speed is first snapped and counted in whole steps: 1.03 becomes 1.05, step 21, so one
    // step up is step 22, speed 1.10.
    const double onGrid = std::round(SpeedOnGrid(settings.speed) * kStepsPerUnit);
    // Going through SpeedOnGrid again stops a move past either end at that bound.
    settings.speed = SpeedOnGrid((onGrid + steps) / kStepsPerUnit);
    return settings;
}

ListeningSettings WithTransposeSteps(ListeningSettings settings, int semitones)
{
    settings.transposeSemitones = std::clamp(settings.transposeSemitones + semitones, -ListeningSettings::kMaxSemitones,
                                             ListeningSettings::kMaxSemitones);
    return settings;
}

}  // namespace harkwell
