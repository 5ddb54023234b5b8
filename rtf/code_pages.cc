/*
 * Finds the code page 850 bytes that stand for a character of the input, given as a Unicode code
 * point, a high byte of some charset or a byte of a symbol font. The work happens at compile time:
 * the 850 letters, fallbacks and transliterations are merged into one sorted table, and lookUp
 * searches it to build a finished half page for each charset and a table for each of two symbol
 * fonts. At run time a byte costs an array access and a code point a binary search. The other
 * functions turn code page numbers, fcharset numbers and font names into the values that choose a
 * table. Nothing here changes after compilation, so calls need no order.
 */
#include "rtf/code_pages.h"

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "convert/cp850.h"

namespace {

using HighHalf = std::array<uint16_t, 128>;  // the characters of bytes 0x80-0xFF; 0 for none

// Index i holds the character of byte 0x80 + i. rankedEntries turns the table round, from
// character to byte.
constexpr const HighHalf& CP850 = CP850_UPPER_HALF;

// Also the row type of TRANSLITERATIONS, so it has to be declared before the include below. The
// text is in code page 850 bytes, not UTF-8, and an empty one means the character is dropped.
struct Fallback {
  uint16_t codePoint;
  std::string_view text;
};

// The code pages, the transliterations of letters and the symbol fonts, as generated.
#include "rtf/code_page_tables.inc"

constexpr std::string_view BULLET = "\xFA";  // the middle dot of code page 850

// Characters code page 850 lacks, as the letters that stand in for them.
// clang-format off
constexpr Fallback FALLBACKS[] = {
    {0x2018, "'"},   {0x2019, "'"},   {0x201A, "'"},   {0x201B, "'"},   {0x2032, "'"},
    {0x201C, "\""},  {0x201D, "\""},  {0x201E, "\""},  {0x201F, "\""},  {0x2033, "\""},
    {0x2010, "-"},   {0x2011, "-"},   {0x2012, "-"},   {0x2013, "-"},   {0x2014, "-"},
    {0x2015, "-"},   {0x2212, "-"},
    {0x2026, "..."},
    // Bullets, and the shapes lists are drawn with (but the black square, which 850 has).
    {0x2022, BULLET}, {0x2023, BULLET}, {0x25E6, BULLET}, {0x2043, BULLET}, {0x25CF, BULLET},
    {0x2219, BULLET}, {0x25A1, BULLET}, {0x25AA, BULLET}, {0x25AB, BULLET}, {0x25C6, BULLET},
    {0x25C7, BULLET}, {0x25CB, BULLET}, {0x2713, BULLET}, {0x2714, BULLET}, {0x2756, BULLET},
    {0x27A2, BULLET}, {0x27A4, BULLET},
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

// Copies the text into a placement by value. "EUR" becomes length 3 with the bytes 45 52 of "ER"
// preceded by 55's neighbour 45, that is 45 55 52; an empty text gives length 0, the same as
// NOTHING.
constexpr Placement placementOf(std::string_view text) {
  Placement p{static_cast<uint8_t>(text.size()), {}};
  // The cast matters where char is signed: BULLET's byte must arrive as 0xFA, not as a negative
  // number.
  for (size_t i = 0; i < text.size(); ++i) p.bytes[i] = static_cast<uint8_t>(text[i]);
  return p;
}
constexpr Placement byteAlone(uint8_t byte) { return Placement{1, {byte}}; }
constexpr Placement NOWHERE = Placement{UNPLACED, {}};
constexpr Placement NOTHING = Placement{0, {}};
constexpr Placement QUESTION_MARK = byteAlone('?');

// Every character above U+007F that has a place, sorted by code point for the search: the
// code page 850 letters (the no-break space as a space), the fallbacks and, for the letters
// neither has, the transliterations.
struct Entry {
  uint16_t codePoint;
  Placement placement;
};
// Counts every source row, duplicates included, so rankedEntries fills its array exactly and
// leaves no zero row to sort to the front.
constexpr size_t SOURCE_COUNT = 128 + std::size(FALLBACKS) + std::size(TRANSLITERATIONS);

// All rows in order of code point, and of precedence within one code point (code page 850,
// then the fallbacks, then the transliterations).
struct Ranked {
  Entry entry;
  // 0, 1 or 2 in that order of precedence; the lowest rank of a code point is the one buildEntries
  // keeps.
  uint8_t rank;
};
constexpr std::array<Ranked, SOURCE_COUNT> rankedEntries() {
  std::array<Ranked, SOURCE_COUNT> rows{};
  size_t n = 0;
  for (size_t i = 0; i < 128; ++i) {
    // The position gives the byte: i = 5 is byte 0x85. The no-break space becomes 0x20 and so does
    // not come out as 0xFF, the byte that opens an object in a Memo document.
    rows[n++] = {{CP850[i], CP850[i] == NO_BREAK_SPACE ? byteAlone(' ')
                                                       : byteAlone(static_cast<uint8_t>(0x80 + i))},
                 0};
  }
  for (const Fallback& f : FALLBACKS) rows[n++] = {{f.codePoint, placementOf(f.text)}, 1};
  for (const Fallback& t : TRANSLITERATIONS) rows[n++] = {{t.codePoint, placementOf(t.text)}, 2};
  // std::sort does not keep the order of equal elements, so the rank has to be part of the
  // comparison for the sources to keep their precedence.
  std::sort(rows.begin(), rows.end(), [](const Ranked& a, const Ranked& b) {
    return a.entry.codePoint != b.entry.codePoint ? a.entry.codePoint < b.entry.codePoint
                                                  : a.rank < b.rank;
  });
  return rows;
}
constexpr std::array<Ranked, SOURCE_COUNT> RANKED = rankedEntries();

// A separate pass, because the size of ENTRIES must be a constant before the array can be
// declared. Its test for a new code point must stay the same as the one in buildEntries, or the
// array would be too short or end in zero rows that break the search order.
constexpr size_t countDistinct() {
  size_t n = 0;
  for (size_t i = 0; i < RANKED.size(); ++i) {
    n += i == 0 || RANKED[i].entry.codePoint != RANKED[i - 1].entry.codePoint;
  }
  return n;
}
constexpr size_t ENTRY_COUNT = countDistinct();

// Keeps the first row of each run of equal code points, which after the sort is the one of lowest
// rank. The result stays sorted and free of duplicates, as lookUp needs.
constexpr std::array<Entry, ENTRY_COUNT> buildEntries() {
  std::array<Entry, ENTRY_COUNT> entries{};
  size_t n = 0;
  for (size_t i = 0; i < RANKED.size(); ++i) {
    if (i == 0 || RANKED[i].entry.codePoint != RANKED[i - 1].entry.codePoint) {
      entries[n++] = RANKED[i].entry;
    }
  }
  return entries;
}
constexpr std::array<Entry, ENTRY_COUNT> ENTRIES = buildEntries();

// A fallback never stands for a character of code page 850, and every table row is above ASCII
// and fits a placement.
constexpr bool rowsAreSound() {
  for (size_t i = 1; i < RANKED.size(); ++i) {
    // Only a fallback right behind an 850 row is refused, since it could never take effect. A
    // transliteration that repeats an earlier source is allowed and simply dropped.
    if (RANKED[i].rank == 1 && RANKED[i - 1].rank == 0 &&
        RANKED[i].entry.codePoint == RANKED[i - 1].entry.codePoint) {
      return false;
    }
  }
  for (const Fallback& t : TRANSLITERATIONS) {
    if (t.text.size() > 4) return false;
  }
  // The table is sorted, so checking its first row covers the rest. lookUp answers for ASCII
  // before it searches, and a row below 0x80 would never be found.
  return ENTRIES[0].codePoint >= 0x80;
}
static_assert(rowsAreSound(), "a fallback for a character code page 850 has, or a long one");

constexpr bool isCombiningMark(uint16_t codePoint) {
  return codePoint >= 0x0300 && codePoint <= 0x036F;
}

// The shared path of the tables below and of placeUnicode. It can return UNPLACED, which the table
// builders replace with a question mark.
constexpr Placement lookUp(uint16_t codePoint) {
  if (codePoint < 0x80) return byteAlone(static_cast<uint8_t>(codePoint));
  // A combining mark vanishes and its base letter stays: "e" followed by U+0301 comes out as plain
  // "e".
  if (isCombiningMark(codePoint)) return NOTHING;
  const Entry* const e =
      std::lower_bound(ENTRIES.begin(), ENTRIES.end(), codePoint,
                       [](const Entry& entry, uint16_t value) { return entry.codePoint < value; });
  // lower_bound stops at the first entry not below the code point, which for a missing character
  // is a larger one or the end, so both have to be ruled out.
  return e != ENTRIES.end() && e->codePoint == codePoint ? e->placement : NOWHERE;
}

using PlacedHalf = std::array<Placement, 128>;

constexpr PlacedHalf placeHalf(const HighHalf& characters) {
  PlacedHalf half{};
  for (size_t i = 0; i < 128; ++i) {
    // A 0 means that the page has no such character. It is caught here because lookUp would take
    // it for ASCII and return a 0x00 byte.
    const Placement p = characters[i] == 0 ? NOWHERE : lookUp(characters[i]);
    half[i] = p.length == UNPLACED ? QUESTION_MARK : p;
  }
  return half;
}

// For text already in code page 850: every high byte stands for itself, and no lookup is made.
constexpr PlacedHalf keepHalf() {
  PlacedHalf half{};
  for (size_t i = 0; i < 128; ++i) half[i] = byteAlone(static_cast<uint8_t>(0x80 + i));
  return half;
}

// For charsets without a table here; each high byte looked up in it gives one question mark.
constexpr PlacedHalf unknownHalf() {
  PlacedHalf half{};
  half.fill(QUESTION_MARK);
  return half;
}

// By Charset.
constexpr std::array<PlacedHalf, CHARSET_COUNT> HIGH_HALVES = {
    placeHalf(CP1252),                // CHARSET_ANSI
    keepHalf(),                       // CHARSET_PC
    keepHalf(),                       // CHARSET_PCA
    placeHalf(MAC_ROMAN),             // CHARSET_MAC
    placeHalf(CP437),                 // CHARSET_437
    unknownHalf(),                    // CHARSET_OTHER
    unknownHalf(),                    // CHARSET_SHIFT_JIS
    unknownHalf(),                    // CHARSET_DOUBLE_BYTE
    placeHalf(CP874),                 // CHARSET_874
    placeHalf(CP1250),                // CHARSET_1250
    placeHalf(CP1251),                // CHARSET_1251
    placeHalf(CP1253),                // CHARSET_1253
    placeHalf(CP1254),                // CHARSET_1254
    placeHalf(CP1255),                // CHARSET_1255
    placeHalf(CP1256),                // CHARSET_1256
    placeHalf(CP1257),                // CHARSET_1257
    placeHalf(CP1258),                // CHARSET_1258
    placeHalf(MAC_GREEK),             // CHARSET_MAC_GREEK
    placeHalf(MAC_CYRILLIC),          // CHARSET_MAC_CYRILLIC
    placeHalf(MAC_CENTRAL_EUROPEAN),  // CHARSET_MAC_CENTRAL_EUROPEAN
    placeHalf(MAC_ICELANDIC),         // CHARSET_MAC_ICELANDIC
    placeHalf(MAC_TURKISH),           // CHARSET_MAC_TURKISH
    placeHalf(CP852),                 // CHARSET_852
    placeHalf(CP860),                 // CHARSET_860
    placeHalf(CP863),                 // CHARSET_863
    placeHalf(CP865),                 // CHARSET_865
    placeHalf(CP866),                 // CHARSET_866
};
// HIGH_HALVES is filled by position alone. Pinning the numbers makes a charset added or moved in
// the enum stop the build instead of giving later charsets their neighbour's table.
static_assert(CHARSET_ANSI == 0 && CHARSET_PC == 1 && CHARSET_PCA == 2 && CHARSET_MAC == 3 &&
              CHARSET_437 == 4 && CHARSET_OTHER == 5 && CHARSET_SHIFT_JIS == 6 &&
              CHARSET_DOUBLE_BYTE == 7 && CHARSET_874 == 8 && CHARSET_1250 == 9 &&
              CHARSET_1251 == 10 && CHARSET_1253 == 11 && CHARSET_1254 == 12 &&
              CHARSET_1255 == 13 && CHARSET_1256 == 14 && CHARSET_1257 == 15 &&
              CHARSET_1258 == 16 && CHARSET_MAC_GREEK == 17 && CHARSET_MAC_CYRILLIC == 18 &&
              CHARSET_MAC_CENTRAL_EUROPEAN == 19 && CHARSET_MAC_ICELANDIC == 20 &&
              CHARSET_MAC_TURKISH == 21 && CHARSET_852 == 22 && CHARSET_860 == 23 &&
              CHARSET_863 == 24 && CHARSET_865 == 25 && CHARSET_866 == 26 && CHARSET_COUNT == 27);

// Code page 850 itself comes through whole, and nothing but the 850 page keeps 0xFF.
constexpr bool cp850PlacesOntoItself() {
  // Stops at 126 because the last byte, 0xFF, is the no-break space, which is checked on its own
  // below.
  for (size_t i = 0; i < 127; ++i) {
    const Placement p = lookUp(CP850[i]);
    if (p.length != 1 || p.bytes[0] != 0x80 + i) return false;
  }
  return lookUp(NO_BREAK_SPACE).bytes[0] == ' ';
}
static_assert(cp850PlacesOntoItself());

// In a symbol font the black square is a bullet too, which elsewhere is code page 850's 0xFE.
constexpr uint16_t BLACK_SQUARE = 0x25A0;

using SymbolFontBytes = std::array<Placement, 0xE0>;  // bytes 0x20-0xFF

// Index 0 is byte 0x20. As in placeHalf, a missing or unplaced character becomes a question mark,
// while a zero-length placement stays empty.
constexpr SymbolFontBytes placeSymbolFont(const std::array<uint16_t, 0xE0>& characters) {
  SymbolFontBytes bytes{};
  for (size_t i = 0; i < bytes.size(); ++i) {
    const uint16_t c = characters[i];
    const Placement p = c == 0 ? NOWHERE : c == BLACK_SQUARE ? byteAlone(0xFA) : lookUp(c);
    bytes[i] = p.length == UNPLACED ? QUESTION_MARK : p;
  }
  return bytes;
}
constexpr SymbolFontBytes SYMBOL_FONT = placeSymbolFont(SYMBOL_FONT_CHARACTERS);
constexpr SymbolFontBytes DINGBATS_FONT = placeSymbolFont(DINGBATS_FONT_CHARACTERS);
constexpr Placement SPACE = byteAlone(' ');

// Handles ASCII letters only and does not depend on the locale, which also lets it run at compile
// time.
constexpr char lowerCase(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// The name without its spaces and in lower case starts with the prefix.
constexpr bool nameStartsWith(std::string_view name, std::string_view prefix) {
  size_t at = 0;
  for (char c : name) {
    if (c == ' ') continue;
    // Tested before prefix[at++], which would otherwise read past the prefix. With "Zapf Dingbats
    // ITC" all 12 letters have matched when the "I" is reached, so the answer is true; "Zapf"
    // alone ends with at = 4 and fails.
    if (at == prefix.size()) return true;
    if (lowerCase(c) != prefix[at++]) return false;
  }
  return at == prefix.size();
}
// Equal letter counts turn the prefix test into a full match: "Symbol" has 6 letters and passes,
// "Symbol Neu" has 9 and does not. The second argument must be in lower case without spaces.
constexpr bool nameIs(std::string_view name, std::string_view lower) {
  size_t letters = 0;
  for (char c : name) letters += c != ' ';
  return letters == lower.size() && nameStartsWith(name, lower);
}

}  // namespace

// Unlike the two functions below, this one can return a placement of length UNPLACED, so the
// caller must check for it before using the length.
Placement placeUnicode(uint16_t codePoint) { return lookUp(codePoint); }

// The reference points into a constant table and stays valid for the whole run.
const Placement& placeHighByte(Charset charset, uint8_t byte) {
  // A value outside the enum is treated as an unknown charset, so it gives question marks instead
  // of an access beyond the table.
  const size_t set = charset < HIGH_HALVES.size() ? charset : CHARSET_OTHER;
  // Byte 0xE9 reads index 0x69. The mask also folds a byte below 0x80 onto the upper half, 0x41
  // onto the entry of 0xC1, so ASCII must not be passed in.
  return HIGH_HALVES[set][byte & 0x7F];
}

const Placement& placeSymbolFontByte(FontSet font, uint8_t byte) {
  // Keeps the index from going negative; from here on it runs from 0 to 0xDF, the last element of
  // the tables.
  if (byte < 0x20) return QUESTION_MARK;
  switch (font & FONT_NAME_BITS) {
    case FONT_NAMED_SYMBOL:
      return SYMBOL_FONT[byte - 0x20];
    case FONT_NAMED_DINGBATS:
      return DINGBATS_FONT[byte - 0x20];
  }
  // Reached for symbol fonts without a table and for fonts with no symbol name: only the space is
  // known to mean the same there.
  return byte == ' ' ? SPACE : QUESTION_MARK;
}

// Returns 0 for an ordinary font. "symbol" must match in full, while the others match as prefixes,
// so that "Wingdings 2" counts as wingdings.
FontSet symbolFontOfName(std::string_view name) {
  if (nameIs(name, "symbol")) return FONT_NAMED_SYMBOL;
  if (nameStartsWith(name, "zapfdingbats")) return FONT_NAMED_DINGBATS;
  for (std::string_view other : {"wingdings", "webdings", "opensymbol", "starsymbol"}) {
    if (nameStartsWith(name, other)) return FONT_NAMED_OTHER_SYMBOL;
  }
  return 0;
}

Charset charsetOfCodePage(uint16_t codePage) {
  switch (codePage) {
    case 1252:
      return CHARSET_ANSI;
    // CHARSET_PC would give the same bytes, as both use keepHalf.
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
    case 874:
      return CHARSET_874;
    case 1250:
      return CHARSET_1250;
    case 1251:
      return CHARSET_1251;
    case 1253:
      return CHARSET_1253;
    case 1254:
      return CHARSET_1254;
    case 1255:
      return CHARSET_1255;
    case 1256:
      return CHARSET_1256;
    case 1257:
      return CHARSET_1257;
    case 1258:
      return CHARSET_1258;
    case 10006:
      return CHARSET_MAC_GREEK;
    case 10007:
      return CHARSET_MAC_CYRILLIC;
    case 10029:
      return CHARSET_MAC_CENTRAL_EUROPEAN;
    case 10079:
      return CHARSET_MAC_ICELANDIC;
    case 10081:
      return CHARSET_MAC_TURKISH;
    case 852:
      return CHARSET_852;
    case 860:
      return CHARSET_860;
    case 863:
      return CHARSET_863;
    case 865:
      return CHARSET_865;
    case 866:
      return CHARSET_866;
  }
  // An unlisted code page is not an error; its high bytes become question marks.
  return CHARSET_OTHER;
}

FontSet fontSetOfFcharset(uint16_t fcharset) {
  // CHARSET_ANSI is 0, so the charset is stored one higher to keep a declared ANSI font apart from
  // 0. For example, fcharset 204 gives CHARSET_1251, which is 10, and so the value 11.
  const auto declared = [](Charset set) { return static_cast<FontSet>(1 + set); };
  switch (fcharset) {
    case 0:
      return declared(CHARSET_ANSI);
    case 77:
      return declared(CHARSET_MAC);
    case 85:
      return declared(CHARSET_MAC_GREEK);
    case 86:
      return declared(CHARSET_MAC_TURKISH);
    case 88:
      return declared(CHARSET_MAC_CENTRAL_EUROPEAN);
    case 89:
      return declared(CHARSET_MAC_CYRILLIC);
    case 161:
      return declared(CHARSET_1253);
    case 162:
      return declared(CHARSET_1254);
    case 163:
      return declared(CHARSET_1258);
    case 177:
      return declared(CHARSET_1255);
    case 178:
      return declared(CHARSET_1256);
    case 186:
      return declared(CHARSET_1257);
    case 204:
      return declared(CHARSET_1251);
    case 222:
      return declared(CHARSET_874);
    case 238:
      return declared(CHARSET_1250);
    case 254:
    case 255:
      return declared(CHARSET_437);
    case 78:   // Mac Japanese
    case 128:  // Shift JIS, 932
      return declared(CHARSET_SHIFT_JIS);
    case 79:   // Mac Korean
    case 80:   // Mac Simplified Chinese
    case 81:   // Mac Traditional Chinese
    case 82:   // Mac Johab
    case 129:  // Hangul, 949
    case 134:  // GB2312, 936
    case 136:  // Big5, 950
      return declared(CHARSET_DOUBLE_BYTE);
    case 83:   // Mac Hebrew
    case 84:   // Mac Arabic
    case 87:   // Mac Thai
    case 130:  // Johab, 1361
    case 179:  // Arabic traditional
    case 180:  // Arabic user
    case 181:  // Hebrew user
      return declared(CHARSET_OTHER);
  }
  // Numbers without a case, such as 1 and 2, declare no charset of their own. This differs from
  // CHARSET_OTHER above, which is a declared charset that cannot be converted.
  return FONT_SET_DOCUMENT;
}
