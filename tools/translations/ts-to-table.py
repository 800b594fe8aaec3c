#!/usr/bin/env python3
"""Writes the finished translations of a Qt Linguist file as a C++ table of
{context, source, translation} rows, for programs that show the core's texts
without Qt. Usage: ts-to-table.py IN.ts OUT.inc"""
import sys
import xml.etree.ElementTree as ET


def text_of(element):
    """The element's text, its <byte value="xd"/> children read as characters."""
    parts = [element.text or ""]
    for child in element:
        if child.tag == "byte":
            parts.append(chr(int(child.get("value").lstrip("x"), 16)))
        parts.append(child.tail or "")
    return "".join(parts)


def literal(text):
    escaped = []
    for byte in text.encode("utf-8"):
        if byte in (0x22, 0x5C):
            escaped.append("\\" + chr(byte))
        elif 0x20 <= byte < 0x7F:
            escaped.append(chr(byte))
        else:
            escaped.append("\\%03o" % byte)
    return '"' + "".join(escaped) + '"'


def main():
    rows = []
    for context in ET.parse(sys.argv[1]).getroot().iter("context"):
        name = context.findtext("name")
        for message in context.iter("message"):
            translation = message.find("translation")
            if translation is None or translation.get("type") in ("unfinished", "obsolete", "vanished"):
                continue
            rows.append("{%s, %s, %s}," % (literal(name), literal(text_of(message.find("source"))),
                                           literal(text_of(translation))))
    with open(sys.argv[2], "w", encoding="ascii") as out:
        out.write("// Made from the translation file by ts-to-table.py; do not edit.\n")
        out.write("\n".join(rows) + "\n")


if __name__ == "__main__":
    main()
