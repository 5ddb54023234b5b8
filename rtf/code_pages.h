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

// Whether the byte begins a character of two bytes in the character set: only in the
// double-byte sets. Shift JIS has single-byte half-width katakana at 0xA1-0xDF.
inline bool isLeadByte(Charset charset, uint8_t byte) {
  if (charset == CHARSET_SHIFT_JIS) {
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
  }
  return charset == CHARSET_DOUBLE_BYTE && byte >= 0x81 && byte <= 0xFE;
}
// Whether the byte can follow a lead byte as the second byte of its character: in every
// double-byte set, 0x40-0xFE but 0x7F. Spaces, digits, punctuation and control codes never do.
inline bool isTrailByte(uint8_t byte) { return byte >= 0x40 && byte != 0x7F && byte != 0xFF; }

// The character set that \ansicpgN names: 1252 is \ansi, 850 \pca, 10000 \mac; 437 is code
// page 437 translated (unlike \pc, whose bytes are kept); 932 is CHARSET_SHIFT_JIS, 936, 949
// and 950 CHARSET_DOUBLE_BYTE; any other number is CHARSET_OTHER.
Charset charsetOfCodePage(int32_t codePage);

// The character set that \fcharsetN declares for a font: 0 (ANSI) Windows-1252, 77 (Mac) Mac
// Roman, 254 (PC 437) and 255 (OEM) code page 437, and the other sets of Windows and the Mac
// (Japanese, Korean, Chinese, Greek, Turkish, Hebrew, Arabic, Baltic, Cyrillic, Central
// European, Thai, Vietnamese, ...) CHARSET_OTHER, but 128 (Shift JIS) CHARSET_SHIFT_JIS and 129
// (Hangul), 134 (GB2312) and 136 (Big5) CHARSET_DOUBLE_BYTE. 1 (the default set), 2 (Symbol, whose
// bytes are glyphs of no code page) and numbers that name no set give FONT_SET_DOCUMENT.
FontSet fontSetOfFcharset(int32_t fcharset);
