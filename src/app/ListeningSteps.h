#pragma once

#include "audio/ListeningSettings.h"

namespace harkwell {

// The speed on the control's grid: the nearest multiple of 0.05 within
// 0.25..2.00. Not-a-number is the standard speed.
double SpeedOnGrid(double speed);

// The speed moved by `steps` steps of 0.05, kept within 0.25..2.00.
ListeningSettings WithSpeedSteps(ListeningSettings settings, int steps);

// The transpose moved by `semitones`, kept within -12..+12; the cents stay.
ListeningSettings WithTransposeSteps(ListeningSettings settings, int semitones);

}  // namespace harkwell
