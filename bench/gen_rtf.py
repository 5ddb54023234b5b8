#!/usr/bin/env python3
"""Writes an RTF document of about SIZE bytes that looks like a word processor's output.

  bench/gen_rtf.py SIZE OUT.rtf        SIZE in bytes, or with a K, M or G suffix

A font table, a colour table, a style sheet and an info group; then paragraphs, one per line,
each opened with \\pard\\plain and the run properties (\\f0\\fs20 and friends), with bold and
underlined runs, hex escapes for accented letters and typographic quotes, a tab now and then,
and every twenty paragraphs a picture group with lines of hex data. The text is made of words
from a small vocabulary, chosen by a fixed seed, so every run writes the same bytes.
"""
import random
import sys

WORDS = (
    "the of and to in is that it was for on are as with his they at be this from have or by "
    "one had not but what all were when we there can an your which their said if do will each "
    "about how up out them then she many some so these would other into has more her two like "
    "him see time could no make than first been its who now people my made over did down only "
    "way find use may water long little very after words called just where most know get "
    "through back much before go good new write our used me man too any day same right look "
    "think also around another came come work three word must because does part even place "
    "well such here take why things help put years different away again off went old number "
    "document palmtop memo conversion paragraph header footer outline underline bold"
).split()

# Accented letters as Word writes them: \'xx escapes of code page 1252.
ACCENTED = ["caf\\'e9", "na\\'efve", "\\'e0 la carte", "Stra\\'dfe", "M\\'fcller", "se\\'f1or",
            "fa\\'e7ade", "co\\'f6perate", "r\\'e9sum\\'e9", "\\'c5ngstr\\'f6m"]
QUOTES = [("\\'93", "\\'94"), ("\\ldblquote ", "\\rdblquote "), ("\\lquote ", "\\rquote ")]

PROLOGUE = (
    "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033\\deflangfe1033"
    "{\\fonttbl{\\f0\\froman\\fcharset0\\fprq2{\\*\\panose 02020603050405020304}Times New Roman;}"
    "{\\f1\\fswiss\\fcharset0\\fprq2{\\*\\panose 020b0604020202020204}Arial;}"
    "{\\f2\\fmodern\\fcharset0\\fprq1 Courier New;}}\n"
    "{\\colortbl;\\red0\\green0\\blue0;\\red0\\green0\\blue255;\\red255\\green0\\blue0;}\n"
    "{\\stylesheet{\\ql \\li0\\ri0\\widctlpar\\wrapdefault\\aspalpha\\aspnum\\faauto\\adjustright"
    "\\rin0\\lin0\\itap0 \\f0\\fs20\\lang1033\\langfe1033\\cgrid\\langnp1033\\langfenp1033 "
    "\\snext0 Normal;}{\\s1\\ql \\li0\\ri0\\sb240\\sa60\\keepn\\widctlpar\\outlinelevel0 "
    "\\b\\f1\\fs32\\kerning32 \\sbasedon0 \\snext0 heading 1;}{\\*\\cs10 \\additive "
    "Default Paragraph Font;}}\n"
    "{\\info{\\title Benchmark document}{\\author Kalven bench}{\\operator Kalven bench}"
    "{\\creatim\\yr2026\\mo12\\dy23\\hr8\\min0}{\\revtim\\yr2026\\mo12\\dy23\\hr8\\min0}"
    "{\\version1}{\\edmins0}{\\nofpages1}{\\nofwords0}{\\nofchars0}}\n"
    "\\paperw12240\\paperh15840\\margl1800\\margr1800\\margt1440\\margb1440\\gutter0 "
    "\\widowctrl\\ftnbj\\aenddoc\\formshade\\viewkind1\\viewscale100\\pgbrdrhead\\pgbrdrfoot "
    "\\fet0\\sectd \\linex0\\headery708\\footery708\\colsx708\\endnhere\\sectlinegrid360"
    "\\sectdefaultcl\n"
    "{\\header \\pard\\plain \\s15\\ql \\f0\\fs20 Benchmark \\chpgn \\par}\n"
    "{\\footer \\pard\\plain \\s16\\ql \\f0\\fs20 \\chdate \\par}\n"
)

PARAGRAPH_OPENINGS = [
    "\\pard\\plain \\ql \\li0\\ri0\\widctlpar\\wrapdefault\\aspalpha\\aspnum\\faauto"
    "\\adjustright\\rin0\\lin0\\itap0 \\f0\\fs20\\lang1033\\langfe1033\\cgrid\\langnp1033 ",
    "\\pard\\plain \\f0\\fs20 ",
    "\\pard\\plain \\s1\\ql \\sb240\\sa60\\keepn\\widctlpar\\outlinelevel0 \\b\\f1\\fs32 ",
    "\\pard\\plain \\qj \\fi360\\li0\\ri0\\f0\\fs20 ",
]


def sentence(rng):
    n = rng.randint(6, 16)
    parts = []
    for i in range(n):
        roll = rng.random()
        if roll < 0.06:
            parts.append("{\\b " + " ".join(rng.choice(WORDS) for _ in range(rng.randint(1, 3))) + "}")
        elif roll < 0.10:
            parts.append("{\\ul " + " ".join(rng.choice(WORDS) for _ in range(rng.randint(1, 3))) + "}")
        elif roll < 0.12:
            parts.append("\\b " + rng.choice(WORDS) + "\\b0")
        elif roll < 0.16:
            parts.append(rng.choice(ACCENTED))
        elif roll < 0.18:
            q = rng.choice(QUOTES)
            parts.append(q[0] + rng.choice(WORDS) + q[1])
        else:
            parts.append(rng.choice(WORDS))
    text = " ".join(parts)
    return text[0].upper() + text[1:] + rng.choice([". ", ", ", "; ", "! ", "? "])


def paragraph(rng):
    body = "".join(sentence(rng) for _ in range(rng.randint(1, 4)))
    if rng.random() < 0.1:
        body = rng.choice(WORDS) + "\\tab " + body
    return (rng.choice(PARAGRAPH_OPENINGS) + "{\\rtlch\\fcs1 \\af0 \\ltrch\\fcs0 \\insrsid"
            + str(rng.randint(1000000, 9999999)) + " " + body + "}\\par\n")


def picture(rng):
    lines = ["{\\*\\shppict{\\pict{\\*\\picprop}\\wmetafile8\\picw1764\\pich1764"
             "\\picwgoal1000\\pichgoal1000 \n"]
    for _ in range(rng.randint(4, 24)):
        lines.append("".join(rng.choice("0123456789abcdef") for _ in range(128)) + "\n")
    lines.append("}}\n")
    return "".join(lines)


def chunk(rng, size):
    """About size bytes of body: paragraphs with a picture every twenty."""
    out = []
    total = 0
    count = 0
    while total < size:
        piece = paragraph(rng)
        count += 1
        if count % 20 == 0:
            piece += picture(rng)
        out.append(piece)
        total += len(piece)
    return "".join(out).encode("ascii")


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    size_text = sys.argv[1].upper()
    scale = {"K": 1 << 10, "M": 1 << 20, "G": 1 << 30}.get(size_text[-1:], 1)
    size = int(size_text.rstrip("KMG")) * scale
    rng = random.Random(100)
    # A few distinct chunks of 256 KiB, repeated in a fixed shuffled order: fast to write,
    # and no two neighbouring chunks alike.
    chunks = [chunk(rng, 256 << 10) for _ in range(8)]
    prologue = PROLOGUE.encode("ascii")
    with open(sys.argv[2], "wb") as out:
        out.write(prologue)
        written = len(prologue)
        while written + 2 < size:
            piece = rng.choice(chunks)
            piece = piece[: max(0, size - 2 - written)]
            # Cut after a paragraph, so that no group or escape is cut in half.
            if len(piece) < len(chunks[0]):
                cut = piece.rfind(b"\\par\n")
                piece = piece[: cut + 5] if cut >= 0 else b""
                if not piece:
                    break
            out.write(piece)
            written += len(piece)
        out.write(b"}\n")


if __name__ == "__main__":
    main()
