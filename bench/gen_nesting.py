#!/usr/bin/env python3
"""Writes an RTF file of SIZE bytes of random nesting: opening and closing braces among
property words (bold, underline, indents with random values), the header destination, hex
escapes and text, every token chosen by a fixed seed, so every run writes the same bytes. No
destination whose text is dropped: inside one every group would save the same state.

  bench/gen_nesting.py SIZE OUT.rtf [DRIFT]    SIZE in bytes, or with a K, M or G suffix

A closing brace comes as often as an opening one (DRIFT 0, the default), so the depth wanders
like a random walk; a brace that would close more groups than are open opens one instead. With
DRIFT d (a percentage), d% of the braces that would close open a group instead: the nesting
keeps getting deeper.
"""
import random
import sys

TOKENS = [
    "\\b ", "\\b0 ", "\\ul ", "\\ulnone ", "\\i ", "\\i0 ", "\\qc ", "\\ql ", "\\cols2 ",
    "\\header ", "\\'e9", "x", "text ", "\\par\n", "\\tab ",
]


def parse_size(text):
    scale = {"K": 1 << 10, "M": 1 << 20, "G": 1 << 30}.get(text[-1:].upper(), 1)
    return int(text[:-1] if scale > 1 else text) * scale


def main():
    size = parse_size(sys.argv[1])
    drift = int(sys.argv[3]) if len(sys.argv) > 3 else 0
    rng = random.Random(1)
    written = 0
    depth = 0
    with open(sys.argv[2], "w", encoding="ascii", newline="") as out:
        while written < size:
            parts = []
            # A batch of choices at a time: 0 to 3 are braces (half of them closing), 4 and 5
            # an indent, the rest index TOKENS.
            for pick in rng.choices(range(len(TOKENS) + 6), k=65536):
                if pick < 4:
                    closes = pick < 2 and depth > 0 and rng.randrange(100) >= drift
                    token = "}" if closes else "{"
                    depth += -1 if closes else 1
                elif pick < 6:
                    token = "\\li%d " % rng.randrange(-2000, 8000)
                else:
                    token = TOKENS[pick - 6]
                parts.append(token)
            chunk = "".join(parts)[: size - written]
            out.write(chunk)
            written += len(chunk)


if __name__ == "__main__":
    main()
