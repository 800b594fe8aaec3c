#pragma once

namespace harkwell {

// The concert pitch estimate measured on phrases of piano and guitar (or the
// families named by --families) rendered with SoundFonts and re-pitched by sox: for each phrase, the
// estimate of the render as it is, and the error of each re-pitched one
// against that estimate plus the shift. The arguments are those after "--tuning".
int RunTuningEval(int argc, char** argv);

}  // namespace harkwell
