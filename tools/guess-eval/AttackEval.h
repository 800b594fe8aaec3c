#pragma once

namespace harkwell {

// How well a stretch engine keeps attacks: bars of piano, guitar, bass and
// strings rendered with a SoundFont, stretched by `harkwell-cli stretch`
// with each engine at each speed, the attacks of input and output found by
// aubioonset, the output's mapped back to the input's time by the speed.
// Counts false attacks (output attacks with no input attack near) and missed
// ones (input attacks with no output attack near), as a share of the input's.
// The arguments are those after "--attacks".
int RunAttackEval(int argc, char** argv);

}  // namespace harkwell
