// Code page 850, the PC character set of the palmtop's screen and keyboard, against Unicode:
// for the key script (UTF-8) and for characters typed on a desktop.
#pragma once
#include <cstdint>
#include <string>

// The Unicode code point of a code page 850 byte (0x00-0x7F are ASCII).
uint16_t cp850ToUnicode(uint8_t character);
// The code page 850 byte of a code point, or -1 where the code page has none.
int unicodeToCp850(uint32_t codePoint);
// The unaccented ASCII letter an accented letter of code page 850 is made from ('e' for 0x82),
// or 0 for bytes below 0x80 and for characters that are no accented letter.
uint8_t cp850BaseLetter(uint8_t character);
// Converts UTF-8 text into code page 850; false (out unspecified) for malformed UTF-8 or a
// character that code page 850 lacks.
bool utf8ToCp850(const std::string& text, std::string* out);
