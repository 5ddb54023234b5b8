// The RTF reader's vocabulary: the keyword table with its property, destination, character and
// special actions, and the property table that says which field a property id writes. Any
// control word not in the table is ignored.
#pragma once
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "rtf/reader.h"

enum KeywordKind : uint8_t {
  EMIT_CHARACTER = 0,      // code: the character handed to emitChar
  CHANGE_DESTINATION = 1,  // code: the destination
  SET_PROPERTY = 2,        // code: the property id, a row of PROPERTY_TABLE
  SPECIAL_ACTION = 3,      // code: the special id
};

struct KeywordEntry {
  std::string_view name;  // without the backslash; compared exactly, case matters
  int16_t defaultValue;   // stored without a parameter, or always when forceDefault is set
  uint8_t forceDefault;
  KeywordKind kind;
  uint16_t code;
};

constexpr int KEYWORD_COUNT = 282;
extern const std::array<KeywordEntry, KEYWORD_COUNT> KEYWORD_TABLE;

// Property blocks, as PropertyEntry::block names them.
enum PropertyBlock : uint8_t {
  BLOCK_CHAR = 0,
  BLOCK_PARA = 1,
  BLOCK_SECTION = 2,
  BLOCK_DOCUMENT = 3,
};

struct PropertyEntry {
  uint8_t width;  // 1: an 8-bit field, 2: a signed 16-bit field
  uint8_t block;  // a PropertyBlock
  uint8_t field;  // byte offset of the field in its block
};

// Property ids: the rows of PROPERTY_TABLE.
enum PropertyId : uint16_t {
  PROP_BOLD = 0,
  PROP_ITALIC = 1,
  PROP_UNDERLINE = 2,
  PROP_LEFT_INDENT = 3,
  PROP_RIGHT_INDENT = 4,
  PROP_FIRST_INDENT = 5,
  PROP_COLUMNS = 6,
  PROP_PAGE_NUMBER_X = 7,
  PROP_PAGE_NUMBER_Y = 8,
  PROP_PAPER_WIDTH = 9,
  PROP_PAPER_HEIGHT = 10,
  PROP_MARGIN_LEFT = 11,
  PROP_MARGIN_RIGHT = 12,
  PROP_MARGIN_TOP = 13,
  PROP_MARGIN_BOTTOM = 14,
  PROP_PAGE_NUMBER_START = 15,
  PROP_BREAK_TYPE = 16,
  PROP_PAGE_NUMBER_FORMAT = 17,
  PROP_FACING_PAGES = 18,
  PROP_LANDSCAPE = 19,
  PROP_JUSTIFICATION = 20,
  PROP_HIDDEN = 21,
  PROP_STRIKE = 22,
  PROP_SMALL_CAPS = 23,
  PROP_VERTICAL = 24,
};

constexpr int PROPERTY_COUNT = 25;
extern const std::array<PropertyEntry, PROPERTY_COUNT> PROPERTY_TABLE;

// Special ids of SPECIAL_ACTION rows.
enum SpecialId : uint16_t {
  SPECIAL_BIN = 0,
  SPECIAL_HEX = 1,
  SPECIAL_SKIP_IF_UNKNOWN = 2,
  SPECIAL_ANSI = 3,
  SPECIAL_PC = 4,
  SPECIAL_PCA = 5,
  SPECIAL_MAC = 6,
  SPECIAL_CODE_PAGE = 7,        // \ansicpgN
  SPECIAL_UNICODE = 8,          // \uN
  SPECIAL_UNICODE_SKIP = 9,     // \ucN
  SPECIAL_PLAIN = 10,           // \plain
  SPECIAL_CELL = 11,            // \cell, \nestcell
  SPECIAL_ROW = 12,             // \row, \nestrow
  SPECIAL_FIELD = 13,           // \field
  SPECIAL_FIELD_RESULT = 14,    // \fldrslt
  SPECIAL_FONT_TABLE = 15,      // \fonttbl: a skipped group whose fonts are declared
  SPECIAL_FONT = 16,            // \fN
  SPECIAL_FONT_CHARSET = 17,    // \fcharsetN
  SPECIAL_DEFAULT_FONT = 18,    // \deffN
  SPECIAL_KNOWN = 19,           // a word known without effect: a \* before it skips nothing
  SPECIAL_LIST_LABEL = 20,      // \listtext: a list item's label (as \pntext, \pntxtb, \pntxta are)
  SPECIAL_PICTURE = 21,         // \pict: a skipped group, counted as a picture
  SPECIAL_OBJECT = 22,          // \object, \shp: counted, their result and text read
  SPECIAL_ROW_DEFINITION = 23,  // \trowd: a table row begins
  SPECIAL_NOTE_MARK = 24,       // \chftn
  SPECIAL_ENDNOTE = 25,         // \ftnalt
  SPECIAL_PN_TEXT = 26,         // \pntext: a paragraph's own label
  // The words of a \pn group, in this order (rtf/notes.h).
  SPECIAL_PN_LEVEL_BODY = 27,    // \pnlvlbody
  SPECIAL_PN_LEVEL = 28,         // \pnlvlN
  SPECIAL_PN_BULLET = 29,        // \pnlvlblt
  SPECIAL_PN_CONTINUE = 30,      // \pnlvlcont
  SPECIAL_PN_DECIMAL = 31,       // \pndec
  SPECIAL_PN_UPPER_LETTER = 32,  // \pnucltr
  SPECIAL_PN_LOWER_LETTER = 33,  // \pnlcltr
  SPECIAL_PN_UPPER_ROMAN = 34,   // \pnucrm
  SPECIAL_PN_LOWER_ROMAN = 35,   // \pnlcrm
  SPECIAL_PN_START = 36,         // \pnstartN
};
constexpr uint16_t SPECIAL_COUNT = 37;

// The row of KEYWORD_TABLE whose name is word, or -1, through a perfect hash of the table built
// when the program is compiled.
int findKeyword(std::string_view word);
// The same for the length bytes at text, of which KEYWORD_READ_BYTES must be readable (the
// bytes after the word are loaded but not looked at).
constexpr size_t KEYWORD_READ_BYTES = 24;
int findKeywordAt(const char* text, size_t length);

// The perfect hash: a word of at most KEYWORD_READ_BYTES letters is three 64-bit numbers, eight
// of its bytes each, little-endian, with the bytes past its end cleared; they are mixed into one
// and multiplied by KEYWORD_MULTIPLIER, whose top KEYWORD_SLOT_BITS bits are the slot. The
// multiplier is one that gives every row a slot of its own, which keywords.cc checks when it is
// compiled. A word of eight letters or fewer is its first number alone, so no byte is 0 in it
// but those past its end, and no name of more letters has the same number.
constexpr int KEYWORD_SLOT_BITS = 12;
constexpr uint64_t KEYWORD_MULTIPLIER = 0xDB572DF5DBF6BD65u;
constexpr uint32_t keywordSlot(uint64_t mixed) {
  return static_cast<uint32_t>((mixed * KEYWORD_MULTIPLIER) >> (64 - KEYWORD_SLOT_BITS));
}

// What a word does, for the commonest words (unknown ones, properties, characters, \', \fN and
// \plain) to be acted on without actOnKeyword; a word of one to eight letters is found with one
// slot and one compare.
enum QuickKind : uint8_t {
  QUICK_UNKNOWN = 0,         // no row: only a pending \* acts
  QUICK_PROPERTY_BYTE = 1,   // a SET_PROPERTY row of an 8-bit field
  QUICK_PROPERTY_SHORT = 2,  // a SET_PROPERTY row of a 16-bit field
  QUICK_CHARACTER = 3,       // an EMIT_CHARACTER row: value is the character
  QUICK_HEX = 4,             // \': the escape of the two hex digits after it
  QUICK_FONT = 5,            // \fN
  QUICK_PLAIN = 6,           // \plain
  QUICK_OTHER = 7,           // any other row: actOnKeyword
};
struct QuickKeyword {
  uint64_t key;   // the name as the first number of its key; 0 for none and for longer names
  int16_t value;  // the property's default value, or the character
  int16_t row;    // the row of KEYWORD_TABLE
  QuickKind kind;
  uint8_t forceDefault;  // the property takes its default value even with a parameter
  uint8_t field;         // the property's field, as its offset in GroupState
};
// The slots of the hash, each the index in QUICK_KEYWORDS of its row (row + 1), or 0; and the
// rows' quick entries, QUICK_KEYWORDS[0] the one of no row (QUICK_UNKNOWN, key 0).
extern const std::array<uint16_t, size_t{1} << KEYWORD_SLOT_BITS> KEYWORD_SLOTS;
extern const std::array<QuickKeyword, KEYWORD_COUNT + 1> QUICK_KEYWORDS;

// The entry of the word of length (1 to 8) bytes at text, of which eight must be readable:
// QUICK_KEYWORDS[0]'s kind where it is no keyword.
[[gnu::always_inline]] inline QuickKind quickKindAt(const char* text, size_t length,
                                                    const QuickKeyword*& entry) {
  uint64_t word;
  std::memcpy(&word, text, 8);
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  static constexpr uint64_t LOW_BYTES[9] = {0,
                                            0xFF,
                                            0xFFFF,
                                            0xFFFFFF,
                                            0xFFFFFFFF,
                                            0xFFFFFFFFFF,
                                            0xFFFFFFFFFFFF,
                                            0xFFFFFFFFFFFFFF,
                                            0xFFFFFFFFFFFFFFFF};
  word &= LOW_BYTES[length];
  entry = &QUICK_KEYWORDS[KEYWORD_SLOTS[keywordSlot(word)]];
  return entry->key == word ? entry->kind : QUICK_UNKNOWN;
}
// findKeywordAt for a word of 1 to 8 bytes.
[[gnu::always_inline]] inline int findShortKeywordAt(const char* text, size_t length) {
  const QuickKeyword* entry;
  return quickKindAt(text, length, entry) != QUICK_UNKNOWN ? entry->row : -1;
}

// Performs the action of a scanned control word or symbol (1 to 29 characters) with its 16-bit
// parameter (0 without digits). An unknown word only ends a pending \*: its group is skipped.
[[nodiscard]] RtfResult lookupKeyword(std::string_view word, int16_t param, bool hasParam);
// The same for the row findKeyword gave (-1 for an unknown word).
[[nodiscard]] RtfResult actOnKeyword(int row, int16_t param, bool hasParam);

// Stores value in the field of the property id (a row of PROPERTY_TABLE), unless the
// destination is skipped.
void applyProperty(uint16_t id, int16_t value);

// \plain, and \fN with the parameter of the word being acted on, outside a skipped group.
void applyPlain();
void applyFont();

// \bin, \', \*, the character sets, Unicode characters, \plain, table cells and rows, the
// parts of a field, and the fonts.
[[nodiscard]] RtfResult applySpecial(uint16_t id);  // id below SPECIAL_COUNT

// A character of a field instruction (Reader.destination is DEST_FIELD_INSTRUCTION): taken for
// the instruction's first word.
void noteFieldInstruction(uint8_t c);

// The group of a field instruction has closed: a PAGE, DATE or TIME instruction places the
// page-number, date or time field where the field stands and leaves the field's result out.
[[nodiscard]] RtfResult finishFieldInstruction();
