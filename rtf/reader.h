// The RTF reader's lower half: the reader state with its saved group states, the tokenizer that
// turns the input into groups, control words and text bytes, hex escapes and \bin data. Control
// words go to lookupKeyword (rtf/keywords.h), text bytes to emitChar (rtf/sink.h).
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <iosfwd>

#include "convert/convert.h"

enum RtfResult : uint16_t {
  RTF_OK = 0,
  RTF_ERR_UNMATCHED_CLOSE = 1,  // a closing brace while no group is open
  RTF_ERR_NO_MEMORY = 2,        // no memory for the saved state of an opening brace
  RTF_ERR_UNCLOSED_GROUP = 3,   // the input ended inside a group
  RTF_ERR_BAD_HEX = 4,          // not a hex digit where a digit of \' was expected
  // 5 is not used: the keyword and property tables are checked when the program is compiled.
  RTF_ERR_READER_MODE = 6,     // the mode is none of the ReaderMode values
  RTF_ERR_EOF_IN_CONTROL = 7,  // the input ended after a backslash or a parameter's minus
  RTF_ERR_TOO_DEEP = 8,        // the saved states of the open groups fill all their memory
};
// "RTF_ERR_BAD_HEX" and so on; "RtfResult(n)" for a value without a name.
const char* rtfResultName(RtfResult result);
void PrintTo(RtfResult result, std::ostream* os);

// Where characters go.
enum Destination : uint8_t {
  DEST_BODY = 0,               // the Memo body
  DEST_SKIP = 1,               // nowhere: font table, style sheet, pictures, unknown starred groups
  DEST_HEADER = 2,             // the page header text
  DEST_FOOTER = 3,             // the page footer text
  DEST_FIELD_INSTRUCTION = 4,  // a field's instruction, read for its first word
  DEST_NOTE = 5,               // a footnote's or endnote's text, kept for the end of the body
  DEST_PN = 6,                 // a paragraph number's properties: characters are dropped
  DEST_PN_BEFORE = 7,          // the text before a paragraph's number
  DEST_PN_AFTER = 8,           // the text after it
};

// How the next plain byte is taken.
enum ReaderMode : uint8_t {
  MODE_TEXT = 0,
  MODE_BINARY = 1,  // one of the counted data bytes after \bin
  MODE_HEX = 2,     // a digit of a \' escape
};

// The character set the file declares; decides how bytes 0x80-0xFF of the text and of hex
// escapes go into the document (rtf/code_pages.h).
enum Charset : uint16_t {
  CHARSET_ANSI = 0,   // Windows-1252: \ansi, \ansicpg1252, and a file that names none
  CHARSET_PC = 1,     // bytes kept
  CHARSET_PCA = 2,    // bytes kept (\ansicpg850 too)
  CHARSET_MAC = 3,    // Mac Roman: \mac, \ansicpg10000
  CHARSET_437 = 4,    // \ansicpg437
  CHARSET_OTHER = 5,  // any other \ansicpgN: '?' for every byte above 0x7F
  // Double-byte sets, one '?' for each character above 0x7F: a lead byte and the byte after it
  // are one character.
  CHARSET_SHIFT_JIS = 6,    // \ansicpg932: lead bytes 0x81-0x9F and 0xE0-0xFC
  CHARSET_DOUBLE_BYTE = 7,  // \ansicpg936, 949, 950 (GB2312, Hangul, Big5): leads 0x81-0xFE
  // The other code pages whose bytes are translated, by their numbers.
  CHARSET_874 = 8,
  CHARSET_1250 = 9,
  CHARSET_1251 = 10,
  CHARSET_1253 = 11,
  CHARSET_1254 = 12,
  CHARSET_1255 = 13,
  CHARSET_1256 = 14,
  CHARSET_1257 = 15,
  CHARSET_1258 = 16,
  CHARSET_MAC_GREEK = 17,             // 10006
  CHARSET_MAC_CYRILLIC = 18,          // 10007
  CHARSET_MAC_CENTRAL_EUROPEAN = 19,  // 10029
  CHARSET_MAC_ICELANDIC = 20,         // 10079
  CHARSET_MAC_TURKISH = 21,           // 10081
  CHARSET_852 = 22,
  CHARSET_860 = 23,
  CHARSET_863 = 24,
  CHARSET_865 = 25,
  CHARSET_866 = 26,
};
constexpr int CHARSET_COUNT = 27;

// Fonts: the font table declares each font's character set (\fcharsetN), and the current font
// (\fN, at first and after \plain the default font \deffN) decides the set of the text's bytes,
// where the document's set is translated (not under \pc and \pca, whose bytes are kept). Font
// numbers from FONT_NUMBERS up have no declaration and take the document's set.
constexpr int FONT_NUMBERS = 32768;
constexpr uint16_t FONT_DEFAULT = 0xFFFF;  // the current font is the default font
// What the font table declares of a font: its character set in the low bits (FONT_SET_DOCUMENT,
// also for a font not declared, takes the document's; any other value is 1 + its Charset), and
// whether it is a symbol font, by its \fcharset2 and by its name (rtf/code_pages.h).
using FontSet = uint8_t;
constexpr FontSet FONT_SET_DOCUMENT = 0;
constexpr FontSet FONT_CHARSET_BITS = 0x1F;
constexpr FontSet FONT_SYMBOL_CHARSET = 0x20;      // \fcharset2
constexpr FontSet FONT_NAMED_SYMBOL = 0x40;        // "Symbol"
constexpr FontSet FONT_NAMED_DINGBATS = 0x80;      // "Zapf Dingbats"
constexpr FontSet FONT_NAMED_OTHER_SYMBOL = 0xC0;  // Wingdings, Webdings, OpenSymbol, StarSymbol
constexpr FontSet FONT_NAME_BITS = 0xC0;
static_assert(CHARSET_COUNT + 1 <= FONT_CHARSET_BITS);

// The four property blocks, saved and restored with every group. Only bold and underline
// reach the Memo document; the rest is kept so that groups restore it faithfully (and the
// styles of the text, so that what the document cannot hold is counted).
struct CharProps {
  uint8_t bold;
  uint8_t underline;
  uint8_t italic;
  uint8_t hidden;     // \v: the text is left out
  uint8_t strike;     // \strike, \striked
  uint8_t smallCaps;  // \scaps
  uint8_t vertical;   // 0 on the line, VERTICAL_SUPER, VERTICAL_SUB
  bool operator==(const CharProps&) const = default;
};
constexpr uint8_t VERTICAL_SUPER = 1;  // \super
constexpr uint8_t VERTICAL_SUB = 2;    // \sub
struct ParaProps {
  int16_t leftIndent;
  int16_t rightIndent;
  int16_t firstIndent;
  uint8_t justification;  // 0 left, 1 right, 2 centred, 3 justified
  bool operator==(const ParaProps&) const = default;
};
struct SectionProps {
  int16_t columns;
  int16_t pageNumberX;
  int16_t pageNumberY;
  uint8_t breakType;         // 0 none, 1 column, 2 even page, 3 odd page, 4 new page
  uint8_t pageNumberFormat;  // 0 decimal, 1 I II, 2 i ii, 3 A B, 4 a b
  bool operator==(const SectionProps&) const = default;
};
struct DocumentProps {
  int16_t paperWidth;
  int16_t paperHeight;
  int16_t marginLeft;
  int16_t marginTop;
  int16_t marginRight;
  int16_t marginBottom;
  int16_t pageNumberStart;
  uint8_t facingPages;
  uint8_t landscape;
  bool operator==(const DocumentProps&) const = default;
};

// Where in the font table the reader is: its text is the fonts' names, but for the groups that
// a \* or a destination word opens there (\panose, \falt, ...).
enum FontTablePart : uint8_t {
  FONT_TABLE_NONE = 0,
  FONT_TABLE_NAMES = 1,
  FONT_TABLE_OTHER = 2,
};

// How text bytes are read where the plain way does not hold (Reader.textRoute): a font's name
// in the font table, a symbol font's glyphs, or a list label in a symbol font.
enum TextRoute : uint8_t {
  ROUTE_PLAIN = 0,
  ROUTE_FONT_NAME = 1,
  ROUTE_SYMBOL_FONT = 2,
  ROUTE_LIST_LABEL = 3,
};
// The second half of a character the reader waits for (Reader.pending).
constexpr uint8_t PENDING_TRAIL_BYTE = 1;     // a double-byte set's lead byte was read
constexpr uint8_t PENDING_LOW_SURROGATE = 2;  // the latest \uN was the first half of a pair

constexpr int FONT_NAME_MAX = 24;          // a longer name is none that the reader knows
constexpr uint8_t FONT_NAME_ENDED = 0xFF;  // Reader.fontNameLength after the name's ';'

// Everything an opening brace saves and its closing brace restores, saved and restored whole: a
// plain struct of fields (another field needs nothing else here), compared field by field. At
// 48 bytes it is copied in three 16-byte moves; the six bytes from destination to font are
// those a closing brace compares at once (rtf/reader.cc).
struct GroupState {
  CharProps charProps;
  ParaProps paraProps;
  SectionProps sectionProps;
  DocumentProps documentProps;
  Destination destination;
  ReaderMode mode;
  uint8_t fontTable;             // FontTablePart: \fN and \fcharsetN declare fonts there
  uint8_t listLabel;             // in a list label (\listtext, \pntext, \pntxtb, \pntxta)
  uint16_t font = FONT_DEFAULT;  // \fN: the current font
  uint8_t unicodeSkip = 1;       // \ucN: fallback items after \uN
  uint8_t inObject;              // in an \object or \shp: its pictures are its own rendering
  bool operator==(const GroupState&) const = default;
};

// The first word of a field instruction as it is read: letters, upper-cased, up to a non-letter.
enum InstructionStage : uint8_t {
  INSTRUCTION_LEADING = 0,  // only spaces so far
  INSTRUCTION_WORD = 1,     // in the word
  INSTRUCTION_DONE = 2,     // the word has ended
};
constexpr int INSTRUCTION_WORD_MAX = 4;  // PAGE, DATE, TIME; a longer word is none of them
struct FieldInstruction {
  InstructionStage stage;
  uint8_t length;  // INSTRUCTION_WORD_MAX + 1 for a longer word
  char word[INSTRUCTION_WORD_MAX];
};

// The states saved by the open groups, innermost on top. The first FLAT_GROUPS of them are
// kept whole, side by side. A group deeper than that turns the whole stack into its compact
// form, until it is back at half that depth: there, a group whose saved state equals the one on
// top only counts one more on it; any other is stored as the bytes by which it differs from the
// state below it (two bytes for a changed byte). The records lie in blocks of 64 KiB, taken one
// at a time and at most GROUP_STACK_BLOCKS of them, released as the groups close.
constexpr int FLAT_GROUPS = 64;
class GroupStack {
 public:
  GroupStack() = default;
  GroupStack(const GroupStack&) = delete;
  GroupStack& operator=(const GroupStack&) = delete;
  GroupStack& operator=(GroupStack&& other) noexcept;
  ~GroupStack();

  // RTF_ERR_NO_MEMORY when a block could not be allocated, RTF_ERR_TOO_DEEP when all
  // GROUP_STACK_BLOCKS are full; the stack is as it was then.
  [[nodiscard]] RtfResult push(const GroupState& state) {
    if (block_ == nullptr && flatCount_ < FLAT_GROUPS) [[likely]] {
      flat_[flatCount_++] = state;
      return RTF_OK;
    }
    return pushCompact(state);
  }
  bool empty() const { return block_ == nullptr && flatCount_ == 0; }
  // The state the innermost open group saved; the stack must not be empty.
  const GroupState& top() const { return block_ == nullptr ? flat_[flatCount_ - 1] : top_; }
  // The same where the stack is flat and holds more than one state, else nullptr: a pop then
  // only counts one less and leaves the stack flat and not empty.
  const GroupState* flatTopAboveOthers() const {
    return block_ == nullptr && flatCount_ > 1 ? &flat_[flatCount_ - 1] : nullptr;
  }
  void pop() {
    if (block_ == nullptr) [[likely]] {
      --flatCount_;
      return;
    }
    popCompact();
  }
  // The blocks holding records, and the groups the stack holds (counted records as many as their
  // count), for tests.
  int blocks() const { return blocks_; }
  uint64_t depth() const;

 private:
  struct Block;
  RtfResult pushCompact(const GroupState& state);
  void popCompact();
  RtfResult pushRecord(const GroupState& state);
  void popRecord();
  void release();
  GroupState flat_[FLAT_GROUPS];
  int flatCount_ = 0;
  Block* block_ = nullptr;  // the block holding the top record; each holds its predecessor
  Block* spare_ = nullptr;  // the last block emptied, kept for the next push that needs one
  int blocks_ = 0;
  uint64_t compactGroups_ = 0;  // the groups in records
  GroupState top_{};
};
constexpr int GROUP_STACK_BLOCKS = 128;  // 8 MiB of records

// The reader's state: the part saved with every group, and what is not.
struct ReaderState : GroupState {
  Charset charset;               // not saved with groups
  uint8_t fallbackLeft;          // fallback items of the latest \uN still to skip
  uint8_t pending;               // PENDING_TRAIL_BYTE, PENDING_LOW_SURROGATE or 0
  TextRoute textRoute;           // by the current font, list label and font table part
  uint8_t discardEscape;         // the \' or \bin data in progress is a skipped item
  uint8_t fieldResultSkipped;    // the field's \fldrslt is left out: its field was placed
  int64_t fieldDepth;            // the group depth of that field
  FieldInstruction instruction;  // the field instruction being read
  uint8_t skipIfUnknown;         // set by \*, cleared by the next control word or symbol
  int64_t groupDepth;            // groups open (equal saved states are only counted)
  GroupStack groups;             // the saved states of the open groups
  int32_t binaryRemaining;       // data bytes after \bin still to come
  int32_t lastLongParam;         // 32-bit value of the latest numeric parameter
  uint8_t wordHasParam;          // the control word being acted on came with digits

  // The fonts: \deffN, the font the font table is declaring, and the character set that the font
  // table declares for each font number.
  uint16_t defaultFont = FONT_DEFAULT;
  uint16_t declaredFont = FONT_DEFAULT;
  std::array<FontSet, FONT_NUMBERS> fontSets;
  uint8_t fontNameLength;  // FONT_NAME_MAX + 1 for a longer name, or FONT_NAME_ENDED
  char fontName[FONT_NAME_MAX];
};
extern ReaderState Reader;

// What the font table declares of the current font (at first, and after \plain, the default
// font's).
FontSet currentFontSet();

// A text byte, plain or from a \' escape: read by the character set of the current font or the
// document, or by Reader.textRoute, and handed to the sink.
[[nodiscard]] RtfResult emitTextByte(uint8_t c);

// Sets Reader.textRoute from the current font, the list label and the font table part; called
// wherever one of them changes.
void updateTextRoute();

// A longer control word is consumed whole and kept to its first 29 letters. Parameters of any
// number of digits are taken modulo 2^32 (and 2^16 for the 16-bit value) as they are read.
constexpr int MAX_WORD_LETTERS = 29;

// Resets the reader state, releasing every saved group, and reads rtf to its end, handing the
// text to the sink. Returns the result of the parse (what was emitted before an error stays
// emitted).
[[nodiscard]] RtfResult parseRtf(Source& rtf);

// Ends the input where the reader stands, for a writer that can no longer write: the parse goes
// no further than the block at hand, and parseRtf then returns RTF_OK.
void stopReading();

// The RTF is read in blocks of this size.
inline constexpr size_t RTF_INPUT_BLOCK_SIZE = 64 * 1024;
// Where the input can be read ahead (Source::canReadAhead, and a system with threads), a
// thread of its own reads the blocks and finds their tokens while the reader acts on the block
// before: from block ReadAheadFromBlock on (1: an input longer than one block; the tests set 0
// for every input), unless ReadAheadAllowed is false. The bytes and reports are the same
// either way.
extern uint32_t ReadAheadFromBlock;
extern bool ReadAheadAllowed;
// The bytes of a block read, RTF_INPUT_BLOCK_SIZE at most; the tests read in smaller blocks too,
// so that the blocks' edges fall everywhere.
extern size_t ReadBlockBytes;

// Parses the whole input with the current state: RTF_OK when it ended with every group closed,
// else the first error. The input is read in blocks; nothing after the error is used.
[[nodiscard]] RtfResult parseRtfStream(Source& in);

// Where the reader stands in the input of the parse: the offset of the next byte it takes, or
// once the input has ended, where it ended (the offset of a 0x1A that ended it).
uint64_t readerOffset();
// Where a parse that ended with result stopped: the offset of the byte it stopped at, or for
// an input that ended too soon, where it ended.
uint64_t readerStopOffset(RtfResult result);

[[nodiscard]] RtfResult openGroup();
[[nodiscard]] RtfResult closeGroup();

// Puts the reader state to its initial values and releases every saved group.
void resetReader();
