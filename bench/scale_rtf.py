#!/usr/bin/env python3
"""Writes an RTF document of about SIZE bytes from a word processor's RTF file: its prologue, its
body repeated, and its end.

  bench/scale_rtf.py IN.rtf SIZE OUT.rtf        SIZE in bytes, or with a K, M or G suffix

The body is everything from the first \\pard to the brace that closes the document; it must hold
as many opening braces as closing ones (escaped braces aside), so that every copy of it is valid
RTF in the same place as the first.
"""
import re
import sys


def size_of(text):
    scale = {"K": 1 << 10, "M": 1 << 20, "G": 1 << 30}
    return int(text[:-1]) * scale[text[-1]] if text[-1] in scale else int(text)


def balance(body):
    depth = 0
    for m in re.finditer(rb"\\[\\{}]|[{}]", body):
        token = m.group()
        if token == b"{":
            depth += 1
        elif token == b"}":
            depth -= 1
            if depth < 0:
                return -1
    return depth


def main():
    source, size, out = sys.argv[1], size_of(sys.argv[2]), sys.argv[3]
    data = open(source, "rb").read()
    start = data.index(b"\\pard")
    end = data.rindex(b"}")
    prologue, body, ending = data[:start], data[start:end], data[end:]
    if balance(body) != 0:
        sys.exit(f"{source}: the body from the first \\pard to the last brace is not balanced")
    copies = max(1, (size - len(prologue) - len(ending)) // len(body))
    with open(out, "wb") as f:
        f.write(prologue)
        for _ in range(copies):
            f.write(body)
        f.write(ending)


if __name__ == "__main__":
    main()
