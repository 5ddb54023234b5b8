#!/usr/bin/env python3
"""Checks rtf/code_page_tables.inc against other sources than the ones it was written from:

  tools/check_code_page_tables.py [rtf/code_page_tables.inc]

- each code page against glibc's iconv (every byte 0x80-0xFF, one a line, iconv -c), but for the
  differences listed below, where glibc follows an older table of the code page; glibc has no
  Mac Greek and no Mac Turkish;
- TRANSLITERATIONS against ICU's uconv: every letter of the blocks that code page 850 lacks is
  transformed, and the table must hold exactly those whose result is text code page 850 holds;
- the two symbol fonts against Perl's Encode;
- and that tools/gen_code_pages.py writes the file as it is committed.

A check whose tool is missing is skipped with the reason; the exit status is then 77 (the test
is shown as skipped) unless another check failed (status 1).
"""
import os
import re
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import gen_code_pages as gen  # noqa: E402

# Code page -> glibc's name for it; None where glibc has none.
ICONV_NAMES = {
    "CP874": "WINDOWS-874", "CP1250": "CP1250", "CP1251": "CP1251", "CP1252": "CP1252",
    "CP1253": "CP1253", "CP1254": "CP1254", "CP1255": "CP1255", "CP1256": "CP1256",
    "CP1257": "CP1257", "CP1258": "CP1258", "MAC_ROMAN": "MACINTOSH", "MAC_GREEK": None,
    "MAC_CYRILLIC": "MAC-CYRILLIC", "MAC_CENTRAL_EUROPEAN": "MAC-CENTRALEUROPE",
    "MAC_ICELANDIC": "MAC-IS", "MAC_TURKISH": None, "CP437": "IBM437", "CP852": "IBM852",
    "CP860": "IBM860", "CP863": "IBM863", "CP865": "IBM865", "CP866": "IBM866",
}
# (code page, byte): (our character, glibc's). Apple's tables since Mac OS 8.5 (the increment
# sign, the euro, the Apple logo) against glibc's older ones; glibc's MAC-IS is an old Icelandic
# table that differs from Apple's throughout.
KNOWN_DIFFERENCES = {
    ("MAC_ROMAN", 0xC6): (0x2206, 0x0394),
    ("MAC_ROMAN", 0xF0): (0xF8FF, 0xE01E),
    ("MAC_CYRILLIC", 0xFF): (0x20AC, 0x00A4),
    ("MAC_ICELANDIC", 0xA0): (0x00DD, 0x2020),
    ("MAC_ICELANDIC", 0xC6): (0x2206, 0x0394),
    ("MAC_ICELANDIC", 0xD0): (0x2013, 0x2014),
    ("MAC_ICELANDIC", 0xD1): (0x2014, 0x2013),
    ("MAC_ICELANDIC", 0xD7): (0x25CA, 0x25C6),
    ("MAC_ICELANDIC", 0xDB): (0x20AC, 0x00A4),
    ("MAC_ICELANDIC", 0xDC): (0x00D0, 0x0110),
    ("MAC_ICELANDIC", 0xDD): (0x00F0, 0x0111),
    ("MAC_ICELANDIC", 0xE0): (0x00FD, 0x2021),
    ("MAC_ICELANDIC", 0xF0): (0xF8FF, 0xE01E),
    ("MAC_ICELANDIC", 0xF6): (0x02C6, 0),
    ("MAC_ICELANDIC", 0xF7): (0x02DC, 0),
}

Failures = []
Skips = []


def fail(text):
    Failures.append(text)
    print("FAIL:", text)


def skip(text):
    Skips.append(text)
    print("SKIPPED:", text)


def arrays(text):
    found = {}
    for name, body in re.findall(r"std::array<uint16_t, \d+> (\w+) = \{(.*?)\};", text, re.S):
        body = re.sub(r"//[^\n]*", "", body)
        found[name] = [int(v, 16) for v in re.findall(r"0x([0-9A-Fa-f]+)", body)]
    return found


def transliterations(text):
    body = text[text.index("TRANSLITERATIONS[]"):]
    body = body[:body.index("};")]
    table = {}
    for code, literal in re.findall(r'\{0x([0-9A-F]{4}), ((?:"(?:[^"\\]|\\.)*" ?)+)\}', body):
        data = bytearray()
        for part in re.findall(r'"((?:[^"\\]|\\.)*)"', literal):
            data += re.sub(r"\\(x[0-9A-Fa-f]{2}|.)",
                           lambda m: chr(int(m.group(1)[1:], 16)) if m.group(1)[0] == "x"
                           else m.group(1), part).encode("latin-1")
        table[int(code, 16)] = bytes(data)
    return table


def check_code_pages(tables):
    if shutil.which("iconv") is None:
        skip("code pages: no iconv")
        return
    lines = b"".join(bytes([b, 0x0A]) for b in range(0x80, 0x100))
    for name, _, number in gen.CODE_PAGES:
        ours = tables.get(name)
        if ours is None or len(ours) != 128:
            fail(f"{name}: no table of 128 characters")
            continue
        glibc_name = ICONV_NAMES[name]
        if glibc_name is None:
            print(f"not checked: code page {number}, which glibc's iconv does not have")
            continue
        out = subprocess.run(["iconv", "-c", "-f", glibc_name, "-t", "UTF-8"], input=lines,
                             capture_output=True).stdout.decode("utf-8").split("\n")[:-1]
        if len(out) != 128:
            fail(f"{name}: iconv -f {glibc_name} gave {len(out)} lines")
            continue
        for i, text in enumerate(out):
            theirs = ord(text) if len(text) == 1 else 0
            if ours[i] == theirs:
                continue
            if KNOWN_DIFFERENCES.get((name, 0x80 + i)) == (ours[i], theirs):
                continue
            fail(f"{name} byte {0x80 + i:02X}: U+{ours[i]:04X}, iconv {glibc_name} U+{theirs:04X}")


def check_transliterations(table):
    if shutil.which("uconv") is None:
        skip("transliterations: no uconv (Debian's icu-devtools)")
        return
    expected = gen.transliterations()
    for c in sorted(set(expected) | set(table)):
        if expected.get(c) != table.get(c):
            fail(f"U+{c:04X}: table {table.get(c)!r}, uconv {expected.get(c)!r}")
    if not table:
        fail("no transliterations")


def check_symbol_fonts(tables):
    if subprocess.run(["perl", "-MEncode", "-e", "1"], capture_output=True).returncode != 0:
        skip("symbol fonts: no perl with Encode")
        return
    for name, encoding in (("SYMBOL_FONT_CHARACTERS", "symbol"),
                           ("DINGBATS_FONT_CHARACTERS", "dingbats")):
        if tables.get(name) != gen.font_characters(encoding):
            fail(f"{name} differs from Perl's Encode {encoding}")


def check_written_as_committed(text):
    if shutil.which("uconv") is None or shutil.which("perl") is None:
        skip("the generator's output: it needs uconv and perl")
        return
    written = subprocess.run([sys.executable, os.path.join(HERE, "gen_code_pages.py")],
                             capture_output=True, check=True).stdout.decode("utf-8")
    if written != text:
        fail("tools/gen_code_pages.py writes another file than the one committed")


def main():
    path = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "rtf",
                                                               "code_page_tables.inc")
    text = open(path, encoding="utf-8").read()
    tables = arrays(text)
    check_code_pages(tables)
    check_transliterations(transliterations(text))
    check_symbol_fonts(tables)
    check_written_as_committed(text)
    if Failures:
        print(f"{len(Failures)} failures")
        return 1
    print("all checks passed" + (f", {len(Skips)} skipped" if Skips else ""))
    return 77 if Skips else 0


if __name__ == "__main__":
    sys.exit(main())
