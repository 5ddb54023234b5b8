#!/usr/bin/env python3
"""How close `kalven /r` reads real RTF to LibreOffice's reading of the same files.

  bench/rtf_similarity.py KALVEN                 every file's similarity and the mean
  bench/rtf_similarity.py OLD_KALVEN NEW_KALVEN  both, and the files the new one reads worse
  options: --corpus DIR (a folder holding corpus/ and reference/; repeatable, by default every
           corpus of ../shared), --show NAME (print both texts of one file, folded, and stop)

Each file NAME.rtf of a corpus's corpus/ folder is converted to a Memo document, whose body text
(code page 850; objects left out, a paragraph end a line end) is set against
reference/NAME.lo.txt, LibreOffice's reading, folded to what a Memo document can hold: a
character of code page 850 stays, one that 850 lacks becomes what the reader puts in its place
(its fallback or transliteration, as the reader's own tables in rtf/ say), a combining accent
nothing, anything else one '?'. Private-use characters U+F020-U+F0FF, which LibreOffice gives
for the bytes of a symbol font, are read by the file's symbol font where the font table names
only Symbol or only Zapf Dingbats, the black square as the middle dot like the other bullet
shapes (and are a '?' otherwise).

The similarity is that of the two texts with their white space left out: words are matched
first (difflib, no junk heuristic), then the characters within each run of words that differ;
it is 2 * matched characters / all characters of both, 1.0 for two empty texts. Header and
footer text is not compared (LibreOffice's text has none).
"""
import argparse
import difflib
import os
import re
import statistics
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SHARED = os.path.join(ROOT, "..", "shared")

# The reader's tables: fallbacks and transliterations as {0xHHHH, "text"} rows, and the symbol
# fonts' bytes 0x20-0xFF as arrays of code points.
TABLE_FILES = ["rtf/code_pages.cc", "rtf/code_page_tables.inc"]
ROW = re.compile(r'\{\s*0x([0-9A-Fa-f]{4,5}),\s*("(?:[^"\\]|\\.)*"|BULLET)\s*\}')
ARRAY = re.compile(r"(SYMBOL_FONT|DINGBATS_FONT)\w*\s*=\s*\{([^}]*)\}")


def c_string(literal):
    """The bytes of a C string literal (simple escapes and \\xHH) as code page 850 text."""
    if literal == "BULLET":
        return b"\xfa".decode("cp850")
    body, out, i = literal[1:-1], bytearray(), 0
    while i < len(body):
        if body[i] == "\\":
            if body[i + 1] == "x":
                out.append(int(body[i + 2:i + 4], 16))
                i += 4
                continue
            out.append(ord({"n": "\n", "t": "\t"}.get(body[i + 1], body[i + 1])))
            i += 2
            continue
        out.append(ord(body[i]))
        i += 1
    return bytes(out).decode("cp850")


def load_tables():
    places, fonts = {}, {}
    for name in TABLE_FILES:
        path = os.path.join(ROOT, name)
        if not os.path.exists(path):
            continue
        text = open(path, encoding="utf-8").read()
        for code, literal in ROW.findall(text):
            places.setdefault(int(code, 16), c_string(literal))
        for font, numbers in ARRAY.findall(text):
            numbers = re.sub(r"//[^\n]*", "", numbers)
            values = [int(v, 16) for v in re.findall(r"0x([0-9A-Fa-f]+)", numbers)]
            fonts[font] = dict(zip(range(0x100 - len(values), 0x100), values))
    return places, fonts


PLACES, FONTS = load_tables()


def fold_char(ch):
    o = ord(ch)
    if o < 0x80:
        return ch
    if o == 0xA0:
        return " "
    try:
        ch.encode("cp850")
        return ch
    except UnicodeEncodeError:
        pass
    if o in PLACES:
        return PLACES[o]
    if 0x300 <= o <= 0x36F:
        return ""
    return "?"


def symbol_font_of(rtf):
    """SYMBOL_FONT or DINGBATS_FONT when the font table's symbol fonts are all one of them."""
    names = set()
    for m in re.finditer(rb"\\fcharset2(?![0-9])([^;]*);", rtf):
        entry = re.sub(rb"\{\\\*[^{}]*\}", b"", m.group(1))
        entry = re.sub(rb"\\[a-z]+-?[0-9]* ?|[{}]", b"", entry)
        names.add(entry.strip().lower())
    if names and all(n.startswith(b"symbol") for n in names):
        return "SYMBOL_FONT"
    if names and all(n.startswith(b"zapf") for n in names):
        return "DINGBATS_FONT"
    return None


def fold_reference(text, font):
    table = FONTS.get(font, {}) if font else {}
    out = []
    for ch in text:
        o = ord(ch)
        if 0xF020 <= o <= 0xF0FF:
            code = table.get(o - 0xF000)
            if code == 0x25A0:  # the black square, a bullet in a symbol font
                out.append(b"\xfa".decode("cp850"))
            else:
                out.append(fold_char(chr(code)) if code else "?")
        else:
            out.append(fold_char(ch))
    return "".join(out)


def memo_body(doc):
    """The body text of a Memo document: its text bytes as code page 850, objects left out."""
    out, i = bytearray(), 0
    while i < len(doc):
        b = doc[i]
        if b == 0xFF:
            length = doc[i + 1] if i + 1 < len(doc) else 0
            i += max(length, 1) + 1
            continue
        if b == 0x0D:
            out.append(0x0A)
        elif b != 0x0A:
            out.append(b)
        i += 1
    return bytes(out).decode("cp850")


def similarity(a, b):
    wa, wb = a.split(), b.split()
    la, lb = sum(map(len, wa)), sum(map(len, wb))
    if la + lb == 0:
        return 1.0
    matched = 0
    words = difflib.SequenceMatcher(None, wa, wb, autojunk=False)
    for tag, i1, i2, j1, j2 in words.get_opcodes():
        if tag == "equal":
            matched += sum(map(len, wa[i1:i2]))
        elif tag == "replace":
            sa, sb = "".join(wa[i1:i2]), "".join(wb[j1:j2])
            chars = difflib.SequenceMatcher(None, sa, sb, autojunk=False)
            matched += sum(block.size for block in chars.get_matching_blocks())
    return 2.0 * matched / (la + lb)


def corpora(chosen):
    if chosen:
        return chosen
    found = sorted(os.path.join(SHARED, "rtf-corpora", d)
                   for d in os.listdir(os.path.join(SHARED, "rtf-corpora"))
                   if os.path.isdir(os.path.join(SHARED, "rtf-corpora", d, "corpus")))
    return found + [os.path.join(SHARED, "interop-rtf-samples")]


def files_of(corpus):
    for name in sorted(os.listdir(os.path.join(corpus, "corpus"))):
        stem, ext = os.path.splitext(name)
        ref = os.path.join(corpus, "reference", stem + ".lo.txt")
        if ext.lower() == ".rtf" and os.path.exists(ref):
            yield stem, os.path.join(corpus, "corpus", name), ref


def kalven_text(kalven, rtf, scratch):
    out = os.path.join(scratch, "out.doc")
    if os.path.exists(out):
        os.remove(out)
    try:
        subprocess.run([kalven, "/r", rtf, out], stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=120)
    except subprocess.TimeoutExpired:
        return ""  # a program that hangs reads nothing
    if not os.path.exists(out):
        return ""
    with open(out, "rb") as f:
        return memo_body(f.read())


def reference_text(rtf, ref):
    with open(rtf, "rb") as f:
        font = symbol_font_of(f.read())
    with open(ref, encoding="utf-8") as f:
        return fold_reference(f.read(), font)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("kalven", nargs="+", help="one kalven, or the old and the new one")
    parser.add_argument("--corpus", action="append", default=[])
    parser.add_argument("--show", help="print one file's two texts (the last kalven's) and stop")
    args = parser.parse_args()
    if len(args.kalven) > 2:
        parser.error("one or two kalven programs")
    binaries = [os.path.abspath(k) for k in args.kalven]
    rows = []
    with tempfile.TemporaryDirectory() as scratch:
        for corpus in corpora(args.corpus):
            for stem, rtf, ref in files_of(corpus):
                if args.show and stem != args.show:
                    continue
                reference = reference_text(rtf, ref)
                texts = [kalven_text(k, rtf, scratch) for k in binaries]
                if args.show:
                    print("--- LibreOffice, folded\n" + reference)
                    print("--- kalven\n" + texts[-1])
                    return 0
                rows.append((stem, [similarity(t, reference) for t in texts]))
    if not rows:
        print("no files", file=sys.stderr)
        return 1
    for stem, scores in rows:
        print("  ".join(f"{s:.4f}" for s in scores), stem)
    means = [statistics.mean(r[1][i] for r in rows) for i in range(len(binaries))]
    print(f"mean of {len(rows)} files:", "  ".join(f"{m:.4f}" for m in means))
    if len(binaries) == 2:
        worse = [(stem, s) for stem, s in rows if s[1] < s[0] - 1e-9]
        better = sum(1 for _, s in rows if s[1] > s[0] + 1e-9)
        print(f"{better} files read better, {len(worse)} worse")
        for stem, s in worse:
            print(f"worse: {stem}  {s[0]:.4f} -> {s[1]:.4f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
