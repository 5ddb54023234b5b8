#!/usr/bin/env python3
"""Writes example.doc, a small Memo document of the HP 100LX, byte by byte.

The document has a page header with a page-number field, a page footer with a date field,
bold and underlined words, tabs, accented letters of the PC character set (code page 850),
an outline of two levels and a page break. Run it from anywhere:

    python3 examples/make_example.py            # rewrites examples/example.doc
"""
import os
import sys

MARKER = 0xFF


def obj(type_byte, payload=b""):
    """An object: marker, length L, type, payload, back length L-1, marker."""
    length = len(payload) + 4
    return bytes([MARKER, length, type_byte]) + payload + bytes([length - 1, MARKER])


def settings(numbering_style, outline_indent):
    """The settings object; only the numbering style and the outline indent mean anything."""
    payload = bytearray([0x45, 0x4B, 0x08, 0x00, 0x59, 0, 0, 0, 0, 0])
    payload += bytes([numbering_style, 0x00, outline_indent, 0x00, 0x00])
    payload += bytes([0x80] * 31)
    return obj(0x00, bytes(payload))


def field(sub_type):
    """A field object: flags 0x6E, sub-type, the format byte of the sub-type."""
    format_byte = {0: 0x07, 1: 0x06, 2: 0x04, 3: 0x0F}[sub_type]
    return obj(0x40, bytes([0x6E, sub_type, format_byte]))


DATE, TIME, PAGE_NUMBER, PAGE_BREAK = (field(n) for n in range(4))
BOLD_ON, BOLD_OFF = obj(0x21), obj(0x20)
UNDERLINE_ON, UNDERLINE_OFF = obj(0x23), obj(0x22)


def page_text(type_byte, text):
    """A page header (1) or footer (2): reserved word, text length, 128-byte text area."""
    assert len(text) <= 128
    payload = bytes([0, 0, len(text), 0]) + text + bytes(128 - len(text))
    return obj(type_byte, payload)


def outline(level, counters):
    """An outline item of a level (0 to 8) and its 0-based counters; 0xFF ends the outline."""
    counters = list(counters) + [0] * (9 - len(counters))
    return obj(0x10, bytes([level] + counters))


def text(s):
    """Text in code page 850, every paragraph end as CR LF."""
    return s.replace("\n", "\r\n").encode("cp850")


def document():
    return b"".join([
        settings(numbering_style=0, outline_indent=3),  # I. A. 1. numbering, 300 twips a level
        page_text(1, text("Club notes\tpage ") + PAGE_NUMBER),
        page_text(2, text("Printed ") + DATE),
        BOLD_ON, text("Caf\u00e9 M\u00fcller: spring meeting"), BOLD_OFF, text("\n\n"),
        text("Date:\t"), DATE, text("\nTime:\t"), TIME, text("\n"),
        text("Place:\tthe back room of the caf\u00e9\n\n"),
        text("We met to plan the "), UNDERLINE_ON, text("summer fair"), UNDERLINE_OFF,
        text(". The points we agreed on:\n"),
        outline(0, [0]), text("Stalls\n"),
        outline(1, [0, 0]), text("Books and records\n"),
        outline(1, [0, 1]), text("Cakes, with a "), BOLD_ON, text("list of allergens"), BOLD_OFF,
        text("\n"),
        outline(0, [1]), text("Money\n"),
        outline(1, [1, 0]), text("Float of 50 \u00a3 from the treasurer\n"),
        outline(0xFF, []), text("Next meeting: the first Monday of May.\n"),
        PAGE_BREAK, text("Appendix: {braces} and a back\\slash stay as they are.\n"),
    ])


def main():
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "example.doc")
    if len(sys.argv) > 1:
        path = sys.argv[1]
    with open(path, "wb") as f:
        f.write(document())


if __name__ == "__main__":
    main()
