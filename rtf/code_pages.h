// Characters of other code pages and of Unicode as the Memo document holds them: text there is
// code page 850. A character goes in as its code page 850 byte where 850 has it, otherwise as a
// fallback of plain letters (curly quotes as straight ones, the euro sign as "EUR", ...), and
// otherwise it has no place. The byte 0xFF is never text: the no-break space is a space.
#pragma once
#include <array>
#include <cstdint>

#include "rtf/reader.h"

// The bytes a character goes in as: none (a zero-width character) up to four ("(TM)").
struct Placement {
  uint8_t length;  // UNPLACED: neither code page 850 nor the fallbacks have the character
  std::array<uint8_t, 4> bytes;
};
constexpr uint8_t UNPLACED = 0xFF;

// The placement of a Unicode character (U+0000-U+FFFF); below U+0080 the byte itself.
Placement placeUnicode(uint16_t codePoint);

// The placement of a byte 0x80-0xFF of the character set: under CHARSET_PC and CHARSET_PCA the
// byte itself; under the others its character, placed, or '?' where it has none (every byte
// of CHARSET_OTHER, whose letters the document cannot hold). Never UNPLACED.
const Placement& placeHighByte(Charset charset, uint8_t byte);

// The character set that \ansicpgN names: 1252 is \ansi, 850 \pca, 10000 \mac; 437 is code
// page 437 translated (unlike \pc, whose bytes are kept); any other number is CHARSET_OTHER.
Charset charsetOfCodePage(int32_t codePage);

// The character set that \fcharsetN declares for a font: 0 (ANSI) Windows-1252, 77 (Mac) Mac
// Roman, 254 (PC 437) and 255 (OEM) code page 437, and the other sets of Windows and the Mac
// (Japanese, Korean, Chinese, Greek, Turkish, Hebrew, Arabic, Baltic, Cyrillic, Central
// European, Thai, Vietnamese, ...) CHARSET_OTHER. 1 (the default set), 2 (Symbol, whose bytes
// are glyphs of no code page) and numbers that name no set give FONT_SET_DOCUMENT.
FontSet fontSetOfFcharset(int32_t fcharset);
