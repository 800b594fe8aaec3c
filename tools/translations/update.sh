#!/usr/bin/env bash
# Brings the English translation file up to date with the texts of the
# sources: new texts come in unfinished, for a translator to write; texts no
# longer used go. Run from the repository root, then translate what is new
# (Qt Linguist, `linguist resources/translations/harkwell_en.ts`, or by hand).
set -euo pipefail
lupdate=${LUPDATE:-/usr/lib/qt6/bin/lupdate}
# The core marks its texts with HARKWELL_TEXT, which lupdate reads as a no-op translation.
"$lupdate" -silent -no-obsolete -locations none -target-language en -tr-function-alias QT_TRANSLATE_NOOP+=HARKWELL_TEXT \
  src -ts resources/translations/harkwell_en.ts
