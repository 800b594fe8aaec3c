#pragma once

namespace harkwell {

// The bar guess measured on bars written for each instrument family and
// texture, rendered with SoundFonts: the note F1, precision and recall per
// family and texture, and the bars guessed wholly right. The arguments are
// those after "--bars".
int RunBarEval(int argc, char** argv);

}  // namespace harkwell
