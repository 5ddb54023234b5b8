#!/usr/bin/env python3
"""Writes rtf/code_page_tables.inc, the character tables of the RTF reader:

  tools/gen_code_pages.py > rtf/code_page_tables.inc

- the characters of bytes 0x80-0xFF of the Windows, Mac and DOS code pages the reader
  translates, from Python's codecs (0 where a code page has no character);
- TRANSLITERATIONS: for each letter of the Latin, Greek and Cyrillic blocks (U+0100-U+024F,
  U+1E00-U+1EFF, U+0370-U+03FF, U+1F00-U+1FFF, U+0400-U+052F) that code page 850 lacks, what
  ICU's transform "Any-Latin; Latin-ASCII" makes of the letter alone (uconv, Debian's
  icu-devtools), where that is text code page 850 holds; letters it leaves as they are, or makes
  into letters 850 lacks, are not there;
- SYMBOL_FONT_CHARACTERS and DINGBATS_FONT_CHARACTERS: the characters of bytes 0x20-0xFF in the
  Adobe Symbol and Zapf Dingbats encodings, from Perl's Encode ("symbol", "dingbats").

uconv and perl must be installed; tools/check_code_page_tables.py checks the output against
glibc's iconv, uconv and Perl.
"""
import subprocess
import sys
import unicodedata

# (name in the C++ code, Python codec, the number RTF gives it)
CODE_PAGES = [
    ("CP874", "cp874", 874),
    ("CP1250", "cp1250", 1250),
    ("CP1251", "cp1251", 1251),
    ("CP1252", "cp1252", 1252),
    ("CP1253", "cp1253", 1253),
    ("CP1254", "cp1254", 1254),
    ("CP1255", "cp1255", 1255),
    ("CP1256", "cp1256", 1256),
    ("CP1257", "cp1257", 1257),
    ("CP1258", "cp1258", 1258),
    ("MAC_ROMAN", "mac_roman", 10000),
    ("MAC_GREEK", "mac_greek", 10006),
    ("MAC_CYRILLIC", "mac_cyrillic", 10007),
    ("MAC_CENTRAL_EUROPEAN", "mac_latin2", 10029),
    ("MAC_ICELANDIC", "mac_iceland", 10079),
    ("MAC_TURKISH", "mac_turkish", 10081),
    ("CP437", "cp437", 437),
    ("CP852", "cp852", 852),
    ("CP860", "cp860", 860),
    ("CP863", "cp863", 863),
    ("CP865", "cp865", 865),
    ("CP866", "cp866", 866),
]

LETTER_BLOCKS = [(0x0100, 0x024F), (0x1E00, 0x1EFF), (0x0370, 0x03FF), (0x1F00, 0x1FFF),
                 (0x0400, 0x052F)]
TRANSFORM = "Any-Latin; Latin-ASCII"


def high_half(codec):
    chars = []
    for b in range(0x80, 0x100):
        try:
            text = bytes([b]).decode(codec)
        except UnicodeDecodeError:
            text = ""
        chars.append(ord(text) if len(text) == 1 else 0)
    return chars


def in_cp850(ch):
    try:
        ch.encode("cp850")
        return True
    except UnicodeEncodeError:
        return False


def letters():
    return [c for first, last in LETTER_BLOCKS for c in range(first, last + 1)
            if unicodedata.category(chr(c)).startswith("L") and not in_cp850(chr(c))]


def transliterate(code_points):
    """uconv on each character alone: one a line, which the transform reads line by line."""
    text = "".join(chr(c) + "\n" for c in code_points)
    out = subprocess.run(["uconv", "-x", TRANSFORM], input=text.encode("utf-8"),
                         capture_output=True, check=True).stdout.decode("utf-8")
    lines = out.split("\n")
    assert len(lines) == len(code_points) + 1, "uconv gave a line for each character"
    return dict(zip(code_points, lines))


def transliterations():
    """{code point: the bytes of code page 850 it becomes}."""
    table = {}
    for c, latin in transliterate(letters()).items():
        if latin == chr(c) or not latin:
            continue
        if all(0x20 <= ord(ch) < 0x7F or (ord(ch) > 0x7F and in_cp850(ch) and ch != "\u00a0")
               for ch in latin):
            table[c] = latin.encode("cp850")
    return table


def font_characters(encoding):
    script = ('binmode STDOUT; for my $b (0x20..0xFF) { my $s = Encode::decode("%s", chr($b), '
              'sub { "" }); print length($s) == 1 ? ord($s) : 0, "\\n" }' % encoding)
    out = subprocess.run(["perl", "-MEncode", "-e", script], capture_output=True, check=True)
    chars = [int(line) for line in out.stdout.split()]
    assert len(chars) == 0xE0
    # Control codes are no glyphs of the font.
    return [0 if c < 0x20 or 0x7F <= c <= 0x9F else c for c in chars]


def c_literal(data):
    out = []
    for b in data:
        if b in (0x22, 0x5C):
            out.append("\\" + chr(b))
        elif 0x20 <= b < 0x7F:
            out.append(chr(b))
        else:
            out.append("\\x%02X" % b)
    text = "".join(out)
    # A hex escape takes every hex digit after it: split the literal there.
    for i in range(len(text) - 1, 3, -1):
        if text[i - 4:i - 2] == "\\x" and text[i] in "0123456789abcdefABCDEF":
            text = text[:i] + '" "' + text[i:]
    return '"' + text + '"'


def code_array(name, values, per_line, first):
    lines = [f"constexpr std::array<uint16_t, {len(values)}> {name} = {{"]
    for i in range(0, len(values), per_line):
        row = ", ".join("0x%04X" % v for v in values[i:i + per_line])
        lines.append(f"    {row},  // {first + i:02X}")
    lines.append("};")
    return "\n".join(lines)


def main():
    out = [
        "// The character tables of the RTF reader, written by tools/gen_code_pages.py from Python's",
        "// codecs, ICU's transform \"Any-Latin; Latin-ASCII\" (uconv) and Perl's Encode. Do not edit;",
        "// run the script again. Included by rtf/code_pages.cc.",
        "",
        "// clang-format off",
        "",
        "// The characters of bytes 0x80-0xFF, 0 where the code page has none.",
    ]
    for name, codec, number in CODE_PAGES:
        out.append(f"// Code page {number} ({codec}).")
        out.append(code_array(name, high_half(codec), 8, 0x80))
    out.append("")
    out.append("// Letters code page 850 lacks, as the transform writes each alone, in code page 850.")
    out.append("constexpr Fallback TRANSLITERATIONS[] = {")
    rows = [f"{{0x{c:04X}, {c_literal(text)}}}," for c, text in sorted(transliterations().items())]
    for i in range(0, len(rows), 6):
        out.append("    " + " ".join(rows[i:i + 6]))
    out.append("};")
    out.append("")
    out.append("// The characters of bytes 0x20-0xFF in the Adobe Symbol and the Zapf Dingbats")
    out.append("// encodings, 0 where the font has none.")
    out.append(code_array("SYMBOL_FONT_CHARACTERS", font_characters("symbol"), 8, 0x20))
    out.append(code_array("DINGBATS_FONT_CHARACTERS", font_characters("dingbats"), 8, 0x20))
    out.append("")
    out.append("// clang-format on")
    sys.stdout.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
