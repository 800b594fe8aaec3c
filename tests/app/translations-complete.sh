#!/usr/bin/env bash
# Every text of the interface has its English: a text of the sources that the
# translation file lacks, or one left unfinished there, fails and is named, as
# does a Japanese text of the sources that no translation marks.
# Usage: translations-complete.sh REPOSITORY-ROOT
set -euo pipefail
root=$1
lupdate=${LUPDATE:-/usr/lib/qt6/bin/lupdate}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cp "$root/resources/translations/harkwell_en.ts" "$tmp/en.ts"
# The copy takes in the texts as the sources have them now.
(cd "$root" && "$lupdate" -silent -no-obsolete -locations none -target-language en \
  -tr-function-alias QT_TRANSLATE_NOOP+=HARKWELL_TEXT src -ts "$tmp/en.ts")
unmarked=0
/usr/bin/python3 "$root/tools/translations/unmarked-texts.py" "$root/src" || unmarked=1
/usr/bin/python3 - "$tmp/en.ts" <<'PY'
import sys
import xml.etree.ElementTree as ET

missing = []
for context in ET.parse(sys.argv[1]).getroot().iter("context"):
    name = context.findtext("name")
    for message in context.iter("message"):
        translation = message.find("translation")
        unfinished = translation is None or translation.get("type") == "unfinished"
        if unfinished or not "".join(translation.itertext()).strip():
            missing.append(f"{name}: {message.findtext('source')!r}")
for text in missing:
    print("no English for", text)
print(f"{len(missing)} text(s) without English")
sys.exit(1 if missing else 0)
PY
exit "$unmarked"
