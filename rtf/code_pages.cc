#include "rtf/code_pages.h"

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "convert/cp850.h"

namespace {

using HighHalf = std::array<uint16_t, 128>;  // the characters of bytes 0x80-0xFF; 0 for none

constexpr const HighHalf& CP850 = CP850_UPPER_HALF;

// clang-format off
constexpr HighHalf CP1252 = {
    0x20AC, 0x0000, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x0000, 0x017D, 0x0000,  // 88
    0x0000, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x0000, 0x017E, 0x0178,  // 98
    0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x00A4, 0x00A5, 0x00A6, 0x00A7,  // A0
    0x00A8, 0x00A9, 0x00AA, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF,  // A8
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x00B8, 0x00B9, 0x00BA, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF,  // B8
    0x00C0, 0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x00C7,  // C0
    0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD, 0x00CE, 0x00CF,  // C8
    0x00D0, 0x00D1, 0x00D2, 0x00D3, 0x00D4, 0x00D5, 0x00D6, 0x00D7,  // D0
    0x00D8, 0x00D9, 0x00DA, 0x00DB, 0x00DC, 0x00DD, 0x00DE, 0x00DF,  // D8
    0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x00E7,  // E0
    0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC, 0x00ED, 0x00EE, 0x00EF,  // E8
    0x00F0, 0x00F1, 0x00F2, 0x00F3, 0x00F4, 0x00F5, 0x00F6, 0x00F7,  // F0
    0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x00FD, 0x00FE, 0x00FF,  // F8
};

constexpr HighHalf CP437 = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8
};

constexpr HighHalf MAC_ROMAN = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1,  // 80
    0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5, 0x00E7, 0x00E9, 0x00E8,  // 88
    0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3,  // 90
    0x00F2, 0x00F4, 0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC,  // 98
    0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6, 0x00DF,  // A0
    0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8,  // A8
    0x221E, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x00B5, 0x2202, 0x2211,  // B0
    0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8,  // B8
    0x00BF, 0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB,  // C0
    0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5, 0x0152, 0x0153,  // C8
    0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA,  // D0
    0x00FF, 0x0178, 0x2044, 0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02,  // D8
    0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1,  // E0
    0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4,  // E8
    0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x0131, 0x02C6, 0x02DC,  // F0
    0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,  // F8
};
// clang-format on

struct Fallback {
  uint16_t codePoint;
  std::string_view text;
};

constexpr std::string_view BULLET = "\xFA";  // the middle dot of code page 850

// Characters code page 850 lacks, as the letters that stand in for them.
// clang-format off
constexpr Fallback FALLBACKS[] = {
    {0x2018, "'"},   {0x2019, "'"},   {0x201A, "'"},   {0x201B, "'"},   {0x2032, "'"},
    {0x201C, "\""},  {0x201D, "\""},  {0x201E, "\""},  {0x201F, "\""},  {0x2033, "\""},
    {0x2010, "-"},   {0x2011, "-"},   {0x2012, "-"},   {0x2013, "-"},   {0x2014, "-"},
    {0x2015, "-"},   {0x2212, "-"},
    {0x2026, "..."},
    {0x2022, BULLET}, {0x2023, BULLET}, {0x25E6, BULLET}, {0x2043, BULLET}, {0x25CF, BULLET},
    {0x20AC, "EUR"}, {0x2122, "(TM)"}, {0x2039, "<"},   {0x203A, ">"},   {0x02C6, "^"},
    {0x02DC, "~"},   {0x0152, "OE"},  {0x0153, "oe"},  {0x0160, "S"},   {0x0161, "s"},
    {0x017D, "Z"},   {0x017E, "z"},   {0x0178, "Y"},   {0x2020, "+"},
    // Fixed-width spaces, and the zero-width characters, which are nothing.
    {0x2002, " "},   {0x2003, " "},   {0x2004, " "},   {0x2005, " "},   {0x2006, " "},
    {0x2007, " "},   {0x2008, " "},   {0x2009, " "},   {0x200A, " "},   {0x202F, " "},
    {0x200B, ""},    {0x200C, ""},    {0x200D, ""},    {0x2060, ""},    {0xFEFF, ""},
};
// clang-format on

constexpr uint16_t NO_BREAK_SPACE = 0x00A0;

constexpr Placement placementOf(std::string_view text) {
  Placement p{static_cast<uint8_t>(text.size()), {}};
  for (size_t i = 0; i < text.size(); ++i) p.bytes[i] = static_cast<uint8_t>(text[i]);
  return p;
}
constexpr Placement byteAlone(uint8_t byte) { return Placement{1, {byte}}; }
constexpr Placement NOWHERE = Placement{UNPLACED, {}};
constexpr Placement QUESTION_MARK = byteAlone('?');

// Every character above U+007F that has a place, sorted by code point for the search: the
// code page 850 letters (the no-break space as a space) and the fallbacks.
struct Entry {
  uint16_t codePoint;
  Placement placement;
};
constexpr size_t ENTRY_COUNT = 128 + std::size(FALLBACKS);
constexpr std::array<Entry, ENTRY_COUNT> buildEntries() {
  std::array<Entry, ENTRY_COUNT> entries{};
  for (size_t i = 0; i < 128; ++i) {
    entries[i] = {CP850[i], CP850[i] == NO_BREAK_SPACE ? byteAlone(' ')
                                                       : byteAlone(static_cast<uint8_t>(0x80 + i))};
  }
  for (size_t i = 0; i < std::size(FALLBACKS); ++i) {
    entries[128 + i] = {FALLBACKS[i].codePoint, placementOf(FALLBACKS[i].text)};
  }
  std::sort(entries.begin(), entries.end(),
            [](const Entry& a, const Entry& b) { return a.codePoint < b.codePoint; });
  return entries;
}
constexpr std::array<Entry, ENTRY_COUNT> ENTRIES = buildEntries();

constexpr bool entriesAreDistinct() {
  for (size_t i = 1; i < ENTRIES.size(); ++i) {
    if (ENTRIES[i - 1].codePoint >= ENTRIES[i].codePoint) return false;
  }
  return ENTRIES[0].codePoint >= 0x80;
}
static_assert(entriesAreDistinct(), "a fallback for a character code page 850 has");

constexpr Placement lookUp(uint16_t codePoint) {
  if (codePoint < 0x80) return byteAlone(static_cast<uint8_t>(codePoint));
  const Entry* const e =
      std::lower_bound(ENTRIES.begin(), ENTRIES.end(), codePoint,
                       [](const Entry& entry, uint16_t value) { return entry.codePoint < value; });
  return e != ENTRIES.end() && e->codePoint == codePoint ? e->placement : NOWHERE;
}

using PlacedHalf = std::array<Placement, 128>;

constexpr PlacedHalf placeHalf(const HighHalf& characters) {
  PlacedHalf half{};
  for (size_t i = 0; i < 128; ++i) {
    const Placement p = characters[i] == 0 ? NOWHERE : lookUp(characters[i]);
    half[i] = p.length == UNPLACED ? QUESTION_MARK : p;
  }
  return half;
}

constexpr PlacedHalf keepHalf() {
  PlacedHalf half{};
  for (size_t i = 0; i < 128; ++i) half[i] = byteAlone(static_cast<uint8_t>(0x80 + i));
  return half;
}

constexpr PlacedHalf unknownHalf() {
  PlacedHalf half{};
  half.fill(QUESTION_MARK);
  return half;
}

// By Charset.
constexpr std::array<PlacedHalf, 8> HIGH_HALVES = {
    placeHalf(CP1252),     // CHARSET_ANSI
    keepHalf(),            // CHARSET_PC
    keepHalf(),            // CHARSET_PCA
    placeHalf(MAC_ROMAN),  // CHARSET_MAC
    placeHalf(CP437),      // CHARSET_437
    unknownHalf(),         // CHARSET_OTHER
    unknownHalf(),         // CHARSET_SHIFT_JIS
    unknownHalf(),         // CHARSET_DOUBLE_BYTE
};
static_assert(CHARSET_ANSI == 0 && CHARSET_PC == 1 && CHARSET_PCA == 2 && CHARSET_MAC == 3 &&
              CHARSET_437 == 4 && CHARSET_OTHER == 5 && CHARSET_SHIFT_JIS == 6 &&
              CHARSET_DOUBLE_BYTE == 7);

// Code page 850 itself comes through whole, and nothing but the 850 page keeps 0xFF.
constexpr bool cp850PlacesOntoItself() {
  for (size_t i = 0; i < 127; ++i) {
    const Placement p = lookUp(CP850[i]);
    if (p.length != 1 || p.bytes[0] != 0x80 + i) return false;
  }
  return lookUp(NO_BREAK_SPACE).bytes[0] == ' ';
}
static_assert(cp850PlacesOntoItself());

}  // namespace

Placement placeUnicode(uint16_t codePoint) { return lookUp(codePoint); }

const Placement& placeHighByte(Charset charset, uint8_t byte) {
  const size_t set = charset < HIGH_HALVES.size() ? charset : CHARSET_OTHER;
  return HIGH_HALVES[set][byte & 0x7F];
}

Charset charsetOfCodePage(int32_t codePage) {
  switch (codePage) {
    case 1252:
      return CHARSET_ANSI;
    case 850:
      return CHARSET_PCA;
    case 437:
      return CHARSET_437;
    case 10000:
      return CHARSET_MAC;
    case 932:
      return CHARSET_SHIFT_JIS;
    case 936:
    case 949:
    case 950:
      return CHARSET_DOUBLE_BYTE;
  }
  return CHARSET_OTHER;
}

FontSet fontSetOfFcharset(int32_t fcharset) {
  const auto declared = [](Charset set) { return static_cast<FontSet>(1 + set); };
  switch (fcharset) {
    case 0:
      return declared(CHARSET_ANSI);
    case 77:
      return declared(CHARSET_MAC);
    case 254:
    case 255:
      return declared(CHARSET_437);
    case 78:   // Mac Japanese
    case 79:   // Mac Korean
    case 80:   // Mac Simplified Chinese
    case 81:   // Mac Traditional Chinese
    case 82:   // Mac Johab
    case 83:   // Mac Hebrew
    case 84:   // Mac Arabic
    case 85:   // Mac Greek
    case 86:   // Mac Turkish
    case 87:   // Mac Thai
    case 88:   // Mac Central European
    case 89:   // Mac Cyrillic
    case 128:  // Shift JIS, 932
      return declared(CHARSET_SHIFT_JIS);
    case 129:  // Hangul, 949
    case 134:  // GB2312, 936
    case 136:  // Big5, 950
      return declared(CHARSET_DOUBLE_BYTE);
    case 130:  // Johab, 1361
    case 161:  // Greek, 1253
    case 162:  // Turkish, 1254
    case 163:  // Vietnamese, 1258
    case 177:  // Hebrew, 1255
    case 178:  // Arabic, 1256
    case 179:  // Arabic traditional
    case 180:  // Arabic user
    case 181:  // Hebrew user
    case 186:  // Baltic, 1257
    case 204:  // Cyrillic, 1251
    case 222:  // Thai, 874
    case 238:  // Central European, 1250
      return declared(CHARSET_OTHER);
  }
  return FONT_SET_DOCUMENT;
}
