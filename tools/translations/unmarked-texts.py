#!/usr/bin/env python3
"""Names every Japanese text of the sources that no translation marks: such a
text would reach the user untranslated. A text is marked when it is the
argument of tr(), QCoreApplication::translate(), HARKWELL_TEXT() or a
QT_TR*_NOOP() macro. Usage: unmarked-texts.py SOURCE-FOLDER"""
import pathlib
import re
import sys

# The end of the code before a marked literal: the call's opening, with a
# context argument before the text where the call takes one.
MARKED = re.compile(r'(?<![A-Za-z0-9_])(tr|translate|HARKWELL_TEXT|QT_TR_NOOP|QT_TRANSLATE_NOOP)\((?:"[^"]*",)?$')
JAPANESE = re.compile("[\u3000-\u30ff\u4e00-\u9fff\uff00-\uffef]")
# A string literal, or a comment, read from the start of either.
TOKEN = re.compile(r'"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'|//[^\n]*|/\*.*?\*/', re.S)


def unmarked(text):
    found = []
    for token in TOKEN.finditer(text):
        literal = token.group(0)
        if not literal.startswith('"') or not JAPANESE.search(literal):
            continue
        # The code just before the literal, without its whitespace.
        before = re.sub(r"\s+", "", text[max(0, token.start() - 200):token.start()])
        if not MARKED.search(before):
            found.append((text.count("\n", 0, token.start()) + 1, literal))
    return found


def main():
    root = pathlib.Path(sys.argv[1])
    count = 0
    for path in sorted(root.rglob("*")):
        if path.suffix not in (".cpp", ".h"):
            continue
        for line, literal in unmarked(path.read_text(encoding="utf-8")):
            print(f"{path}:{line}: not marked for translation: {literal}")
            count += 1
    print(f"{count} Japanese text(s) not marked for translation")
    return 1 if count else 0


if __name__ == "__main__":
    sys.exit(main())
