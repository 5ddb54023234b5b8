// Characters of other code pages and of Unicode as the Memo document holds them: text there is
// code page 850. A character goes in as its code page 850 byte where 850 has it, otherwise as a
// fallback of plain letters (curly quotes as straight ones, the euro sign as "EUR", ...), and
// otherwise it has no place. The byte 0xFF is never text: the no-break space is a space.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

#include "rtf/reader.h"

// The bytes a character goes in as: none (a zero-width character) up to four ("(TM)").
struct Placement {
  uint8_t length;  // UNPLACED: neither code page 850 nor the fallbacks have the character
  std::array<uint8_t, 4> bytes;
};
constexpr uint8_t UNPLACED = 0xFF;

// The placement of a Unicode character (U+0000-U+FFFF); below U+0080 the byte itself. A letter
// of the Latin, Greek and Cyrillic blocks that code page 850 lacks and no fallback names goes in
// as its Latin letters (what ICU's "Any-Latin; Latin-ASCII" makes of it alone); a combining
// accent (U+0300-U+036F) as nothing.
Placement placeUnicode(uint16_t codePoint);

// The placement of a byte 0x80-0xFF of the character set: under CHARSET_PC and CHARSET_PCA the
// byte itself; under the others its character, placed, or '?' where it has none (every byte
// of CHARSET_OTHER, whose letters the document cannot hold, and every lead byte of a
// double-byte set, which stands for its whole character). Never UNPLACED.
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
// page 437 translated (unlike \pc, whose bytes are kept); 874, 1250-1258, the Mac's 10006,
// 10007, 10029, 10079 and 10081 and DOS's 852, 860, 863, 865 and 866 are translated too; 932 is
// CHARSET_SHIFT_JIS, 936, 949 and 950 CHARSET_DOUBLE_BYTE; any other number is CHARSET_OTHER.
Charset charsetOfCodePage(uint16_t codePage);

// The character set that \fcharsetN declares for a font: 0 Windows-1252, 77 Mac Roman, 85 Mac
// Greek, 86 Mac Turkish, 88 Mac Central European, 89 Mac Cyrillic, 161 1253, 162 1254, 163 1258,
// 177 1255, 178 1256, 186 1257, 204 1251, 222 874, 238 1250, 254 and 255 code page 437; the
// double-byte sets 128 and 78 (Shift JIS) CHARSET_SHIFT_JIS, 129, 134, 136 and 79-82 (Hangul,
// GB2312, Big5, Johab) CHARSET_DOUBLE_BYTE; the other sets of Windows and the Mac (83 Mac Hebrew,
// 84 Mac Arabic, 87 Mac Thai, 130 Johab, ...) CHARSET_OTHER. 1 (the default set), 2 (Symbol, whose
// bytes are glyphs of no code page) and numbers that name no set give FONT_SET_DOCUMENT.
FontSet fontSetOfFcharset(uint16_t fcharset);

// The symbol font a font's name names (case and spaces aside): FONT_NAMED_SYMBOL for Symbol,
// FONT_NAMED_DINGBATS for Zapf Dingbats, FONT_NAMED_OTHER_SYMBOL for Wingdings (2, 3),
// Webdings, OpenSymbol and StarSymbol; otherwise 0.
FontSet symbolFontOfName(std::string_view name);

// The placement of a byte 0x20-0xFF in a font of \fcharset2: in a font named Symbol by the Adobe
// Symbol encoding, in Zapf Dingbats by its own, and placed as any character is (a Greek letter
// as its Latin letters, a bullet shape such as • ● ▪ ◆ ❖ ➢ ✓ the middle dot 0xFA, and so is the
// black square ■ here); a byte of neither encoding, and every byte of any other font, is '?'.
// The space stays a space.
const Placement& placeSymbolFontByte(FontSet font, uint8_t byte);

// In a list label in a symbol font every character is the bullet 0xFA but the ASCII digits, '.',
// '(', ')', the space and the control codes, which stay.
inline bool staysInListLabel(uint8_t c) {
  return c <= ' ' || (c >= '0' && c <= '9') || c == '.' || c == '(' || c == ')';
}
constexpr uint8_t LABEL_BULLET = 0xFA;
