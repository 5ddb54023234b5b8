#include "memo/doc_to_rtf.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "convert/byte_scan.h"
#include "memo/memo_format.h"

namespace {

// The numbering style (offset 13) and outline indent (offset 15) of the last settings object
// read in this conversion; 0 until one is read.
uint8_t NumberingStyle;
uint8_t OutlineIndent;

// ---------------------------------------------------------------------------------------------
// Input and output, each through one block. Runs of text bytes that stand for themselves are
// copied whole; any other text byte is copied from a table of escapes whose entries have their
// line ends already as CR LF. Literals with "\n" are translated on the way.

// The vector path reads sixteen bytes from any byte of the block: the bytes read past the input
// are never written out.
constexpr size_t CHUNK = 16;
uint8_t InputBlock[DOC_INPUT_BLOCK_SIZE + CHUNK];
uint8_t OutputBlock[RTF_OUTPUT_BLOCK_SIZE];

struct DocInput {
  Source* source;
  uint64_t offset;  // where InputBlock[0] stands in the input
  size_t pos;       // next byte of InputBlock to take
  size_t end;       // bytes of InputBlock that hold input
  bool ended;       // the source is used up (or failed): no more reads
};
DocInput Doc;

struct RtfOutput {
  Sink* sink;
  size_t used;  // bytes of OutputBlock not yet handed to the sink
  bool failed;  // a write failed; later output is dropped
};
RtfOutput Rtf;
ConversionOutcome Outcome;
const Reporter* Problems;

// Returns false when the input is used up. A source may hand fewer bytes than asked before its
// end: the block is filled until it is full or the source has nothing more.
bool refillInput() {
  Doc.offset += Doc.end;
  Doc.pos = 0;
  Doc.end = 0;
  while (!Doc.ended && Doc.end < DOC_INPUT_BLOCK_SIZE) {
    const size_t n = Doc.source->read(InputBlock + Doc.end, DOC_INPUT_BLOCK_SIZE - Doc.end);
    if (n == 0) Doc.ended = true;
    Doc.end += n;
  }
  return Doc.end > 0;
}

// The byte source of readGledObjectFrom: the rest of the object from the input block.
size_t takeInput(uint8_t* dest, size_t n) {
  if (n <= Doc.end - Doc.pos) {
    std::memcpy(dest, InputBlock + Doc.pos, n);
    Doc.pos += n;
    return n;
  }
  size_t got = 0;
  while (got < n && (Doc.pos < Doc.end || refillInput())) {
    const size_t k = std::min(n - got, Doc.end - Doc.pos);
    std::memcpy(dest + got, InputBlock + Doc.pos, k);
    Doc.pos += k;
    got += k;
  }
  return got;
}

// Once the output cannot be written, the input is not read on: the conversion ends after the
// block at hand, whatever the input's size.
void flushRtf() {
  if (!Rtf.failed && Rtf.used > 0 && !Rtf.sink->write(OutputBlock, Rtf.used)) {
    Rtf.failed = true;
  }
  if (Rtf.failed) Doc.ended = true;
  Rtf.used = 0;
}

void writeBytes(const uint8_t* bytes, size_t n) {
  while (n > 0) {
    if (Rtf.used == RTF_OUTPUT_BLOCK_SIZE) flushRtf();
    const size_t k = std::min(n, RTF_OUTPUT_BLOCK_SIZE - Rtf.used);
    std::memcpy(OutputBlock + Rtf.used, bytes, k);
    Rtf.used += k;
    bytes += k;
    n -= k;
  }
}

void writeByte(uint8_t byte) {
  if (Rtf.used == RTF_OUTPUT_BLOCK_SIZE) flushRtf();
  OutputBlock[Rtf.used++] = byte;
}

// Writes text as RTF source: each "\n" becomes CR LF, every other byte goes as it is.
void writeLiteral(std::string_view text) {
  for (size_t lineEnd; (lineEnd = text.find('\n')) != std::string_view::npos;) {
    writeBytes(reinterpret_cast<const uint8_t*>(text.data()), lineEnd);
    writeBytes(reinterpret_cast<const uint8_t*>("\r\n"), 2);
    text.remove_prefix(lineEnd + 1);
  }
  writeBytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

void writeDecimal(int value) {
  char digits[12];
  int n = 0;
  unsigned magnitude = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
  do {
    digits[n++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude > 0);
  if (value < 0) writeByte('-');
  while (n > 0) writeByte(static_cast<uint8_t>(digits[--n]));
}

// ---------------------------------------------------------------------------------------------
// Escape tables, built at compile time from short lists of rules.

constexpr uint8_t CR = 0x0D;
constexpr uint8_t LF = 0x0A;

// The longest RTF a single text byte turns into is CR LF "\tab " (7 bytes).
constexpr size_t ESCAPE_SLOT = 8;
struct TextEscape {
  uint8_t text[ESCAPE_SLOT];
  uint8_t length;
};
using EscapeTable = std::array<TextEscape, 256>;

struct EscapeRule {
  uint8_t byte;
  std::string_view rtf;  // "\n" stands for CR LF
};

// Text bytes of the body. Bytes 0x80 to 0xFE and the control bytes 0x00 to 0x1F but the tab
// become \'hh, so that a reader takes them as characters (a raw 0x1A would end its input, a
// raw CR or LF would be dropped); all others are written as they are. A CR with an LF after it
// is the paragraph end (PARAGRAPH_END); a CR or an LF alone is a character.
// clang-format off
//  byte  written
constexpr std::array<EscapeRule, 4> BODY_TEXT_RULES = {{
    {0x09, "\n\\tab "},
    {0x7B, "\\{"},
    {0x7D, "\\}"},
    {0x5C, "\\\\"},
}};
// clang-format on
constexpr std::string_view PARAGRAPH_END = "\n\\par ";  // "\n" for CR LF

// Text bytes of a page header or footer (the control words of its fields are not escaped): the
// control bytes but the tab as \'hh, as in the body; bytes above 0x7F go as they are.
// clang-format off
//  byte  written
constexpr std::array<EscapeRule, 4> PAGE_TEXT_RULES = {{
    {0x09, "\t"},
    {0x7B, "\\{"},
    {0x7D, "\\}"},
    {0x5C, "\\\\"},
}};
// clang-format on

constexpr TextEscape escapeOf(std::string_view rtf) {
  TextEscape e{};
  for (char c : rtf) {
    if (c == '\n') e.text[e.length++] = '\r';
    e.text[e.length++] = static_cast<uint8_t>(c);
  }
  return e;
}

// The control bytes below 0x20 are written as \'hh, and with hexHighBytes those from 0x80 up.
template <size_t N>
constexpr EscapeTable makeEscapeTable(const std::array<EscapeRule, N>& rules, bool hexHighBytes) {
  constexpr char HEX_DIGITS[] = "0123456789abcdef";
  EscapeTable table{};
  for (int b = 0; b < 256; ++b) {
    TextEscape& e = table[b];
    if (b < 0x20 || (hexHighBytes && b >= 0x80)) {
      e = TextEscape{{'\\', '\'', static_cast<uint8_t>(HEX_DIGITS[b >> 4]),
                      static_cast<uint8_t>(HEX_DIGITS[b & 0x0F])},
                     4};
    } else {
      e = TextEscape{{static_cast<uint8_t>(b)}, 1};
    }
  }
  for (const EscapeRule& rule : rules) table[rule.byte] = escapeOf(rule.rtf);
  return table;
}

constexpr EscapeTable BODY_ESCAPES = makeEscapeTable(BODY_TEXT_RULES, true);
constexpr EscapeTable PAGE_ESCAPES = makeEscapeTable(PAGE_TEXT_RULES, false);
constexpr TextEscape PARAGRAPH_END_ESCAPE = escapeOf(PARAGRAPH_END);
static_assert(BODY_ESCAPES[0x0D].length == 4 && BODY_ESCAPES[0xE9].text[2] == 'e');
static_assert(PAGE_ESCAPES[0x0A].length == 4 && PAGE_ESCAPES[0x09].length == 1 &&
              PAGE_ESCAPES[0xE9].length == 1);

void writeEscaped(const EscapeTable& table, uint8_t byte) {
  writeBytes(table[byte].text, table[byte].length);
}

// The body's text bytes that stand for something else: the bytes some rule names, the control
// bytes and the bytes from 0x80 up (the marker among them). The vector scan takes every byte
// below 0x20 or from 0x80 up, and the braces and the backslash, as candidates; a candidate that
// is none of them would be passed over by the table.
constexpr ByteClass makeBodySpecials() {
  ByteClass c{};
  for (int b = 0; b < 256; ++b) {
    c.member[b] = b == GLED_MARKER || BODY_ESCAPES[b].length != 1 || BODY_ESCAPES[b].text[0] != b;
  }
  c.below = 0x20;
  c.belowSigned = true;
  c.equal = {'{', '}', '\\', '\\'};
  return c;
}
constexpr ByteClass BODY_SPECIALS = makeBodySpecials();
static_assert(BODY_SPECIALS.member[0xFF] && BODY_SPECIALS.member[0x80] &&
              !BODY_SPECIALS.member['a']);

// What the vector path takes as special: every byte that is below 0x25 as a signed byte once 5
// is added to it, one compare for the control bytes, the bytes from 0x80 up and the braces
// (0x7B-0x7D; '|', '~' and 0x7F come with them), and the backslash. A candidate that is no special
// byte is written through BODY_ESCAPES as itself.
constexpr uint8_t BODY_CANDIDATE_SHIFT = 0x05;
constexpr int8_t BODY_CANDIDATE_BELOW = 0x25;
constexpr bool isBodyCandidate(uint8_t b) {
  return static_cast<int8_t>(static_cast<uint8_t>(b + BODY_CANDIDATE_SHIFT)) <
             BODY_CANDIDATE_BELOW ||
         b == '\\';
}
constexpr bool bodyCandidatesFit() {
  for (int b = 0; b < 256; ++b) {
    const bool candidate = isBodyCandidate(static_cast<uint8_t>(b));
    if (BODY_SPECIALS.member[b] && !candidate) return false;
    if (candidate && !BODY_SPECIALS.member[b] &&
        (BODY_ESCAPES[b].length != 1 || BODY_ESCAPES[b].text[0] != b)) {
      return false;
    }
  }
  return true;
}
static_assert(bodyCandidatesFit());

// ---------------------------------------------------------------------------------------------
// Reports. Each also marks the outcome, so that the caller can choose the exit status.

// Where the object being handled began: its marker, the byte before the position.
uint64_t ObjectOffset;

void reportBadContent(ProblemCode code, uint64_t offset) {
  Outcome.badContent = true;
  Problems->report(Problem{code, 0, offset});
}

void reportUnknown() { reportBadContent(PROBLEM_UNKNOWN_OBJECT, ObjectOffset); }

// ---------------------------------------------------------------------------------------------
// Fields.

struct FieldWord {
  GledFieldType subType;
  std::string_view rtf;
};

// Date and time stand in a field group whose instruction names them, so that word processors
// that do not know \chdate and \chtime still show a date and a time; the result is the old word.
constexpr std::string_view DATE_FIELD = "{\\field{\\*\\fldinst DATE}{\\fldrslt \\chdate }}";
constexpr std::string_view TIME_FIELD = "{\\field{\\*\\fldinst TIME}{\\fldrslt \\chtime }}";

// clang-format off
//  sub-type                written
constexpr std::array<FieldWord, 4> BODY_FIELD_WORDS = {{
    {GLED_FIELD_DATE,        DATE_FIELD},
    {GLED_FIELD_TIME,        TIME_FIELD},
    {GLED_FIELD_PAGE_NUMBER, "\\chpgn "},
    {GLED_FIELD_PAGE_BREAK,  "\\page "},
}};
// clang-format on

// A field embedded in a header or footer text is found by three passes over the text area, in
// this order; each field found is overwritten in place by 8 bytes that hold no 0x00, 0xFF or
// '@' (so that no later pass can read a field in them) and written as its RTF. A page number
// is a group of its own, which ends the control word without a space that would come back as
// text.
struct PageFieldWord {
  GledFieldType subType;
  std::string_view filler;  // the 8 bytes left in the text area
  std::string_view rtf;
};
// clang-format off
//  sub-type                filler         written
constexpr std::array<PageFieldWord, 3> PAGE_FIELD_WORDS = {{
    {GLED_FIELD_DATE,        "\\chdate ", DATE_FIELD},
    {GLED_FIELD_TIME,        "\\chtime ", TIME_FIELD},
    {GLED_FIELD_PAGE_NUMBER, "{\\chpgn}", "{\\chpgn}"},
}};
// clang-format on
static_assert(PAGE_FIELD_WORDS[0].filler.size() == FIELD_OBJECT_SIZE &&
              PAGE_FIELD_WORDS[1].filler.size() == FIELD_OBJECT_SIZE &&
              PAGE_FIELD_WORDS[2].filler.size() == FIELD_OBJECT_SIZE);

constexpr int PAGE_TEXT_END = PAGE_TEXT_OFFSET + PAGE_TEXT_AREA;  // one past offset 134
constexpr uint8_t NO_FIELD = 0xFF;
// For each byte of the text area, the row of PAGE_FIELD_WORDS whose field expandHeaderFields
// put there starting at that byte, or NO_FIELD. The other bytes of a field are covered by it;
// every byte not covered by a field is written through PAGE_ESCAPES.
std::array<uint8_t, PAGE_TEXT_AREA> FieldStart;

void writeBodyField(uint8_t subType) {
  for (const FieldWord& f : BODY_FIELD_WORDS) {
    if (f.subType == subType) return writeLiteral(f.rtf);
  }
  reportUnknown();
}

void writeFieldControl() { writeBodyField(ObjectBuffer.bytes[FIELD_OFFSET_SUBTYPE]); }

void expandHeaderFields() {
  uint8_t* const bytes = ObjectBuffer.bytes;
  FieldStart.fill(NO_FIELD);
  for (size_t row = 0; row < PAGE_FIELD_WORDS.size(); ++row) {
    const PageFieldWord& f = PAGE_FIELD_WORDS[row];
    for (int p = PAGE_TEXT_OFFSET; p + FIELD_OBJECT_SIZE <= PAGE_TEXT_END; ++p) {
      if (bytes[p] != GLED_MARKER || bytes[p + GLED_OFFSET_TYPE] != GLED_FIELD ||
          bytes[p + FIELD_OFFSET_SUBTYPE] != f.subType) {
        continue;
      }
      std::memcpy(bytes + p, f.filler.data(), FIELD_OBJECT_SIZE);
      FieldStart[p - PAGE_TEXT_OFFSET] = static_cast<uint8_t>(row);
      ObjectBuffer.clearFrom = std::max(ObjectBuffer.clearFrom, p + FIELD_OBJECT_SIZE);
    }
  }
}

// "\n{\header\f0 " or "\n{\footer\f0 ", the text up to its first 0x00, and the closing brace.
// Naming the font tells readers that the bytes above 0x7F are in the document's code page.
void writePageText(std::string_view opening) {
  if (ObjectBuffer.bytes[PAGE_TEXT_OFFSET] == 0x00) return;
  expandHeaderFields();
  writeLiteral(opening);
  for (int i = 0; i < PAGE_TEXT_AREA; ++i) {
    if (FieldStart[i] != NO_FIELD) {
      writeLiteral(PAGE_FIELD_WORDS[FieldStart[i]].rtf);
      i += FIELD_OBJECT_SIZE - 1;
      continue;
    }
    const uint8_t byte = ObjectBuffer.bytes[PAGE_TEXT_OFFSET + i];
    if (byte == 0x00) break;
    writeEscaped(PAGE_ESCAPES, byte);
  }
  writeByte('}');
}

// ---------------------------------------------------------------------------------------------
// Outline numbers.

uint8_t outlineLevel() { return ObjectBuffer.bytes[OUTLINE_OFFSET_LEVEL]; }
uint8_t outlineCounter(int level) { return ObjectBuffer.bytes[OUTLINE_OFFSET_COUNTERS + level]; }

// "\li%d " with the level's indent in twips, a signed 16-bit value as the Memo application
// computes it (large indents wrap around).
void writeOutlineIndent(uint8_t level) {
  const uint32_t twips = uint32_t{level} * OutlineIndent * 100u;
  writeLiteral("\\li");
  writeDecimal(static_cast<int16_t>(twips));
  writeByte(' ');
}

// Returns true when the level is an outline item (0 to 8) and its indent has been written.
// The end of the outline writes "\li0 "; other levels write nothing.
bool writeOutlineStart() {
  const uint8_t level = outlineLevel();
  if (level == OUTLINE_LEVEL_END) {
    writeLiteral("\\li0 ");
    return false;
  }
  if (level > OUTLINE_MAX_LEVEL) return false;
  writeOutlineIndent(level);
  return true;
}

// The numbers 1 to 12 as the numbering tables of the Memo application spell them; higher
// numbers are built from ROMAN_DIGITS the same way.
constexpr int ROMAN_SLOT = 5;
constexpr char ROMAN_UPPER[12][ROMAN_SLOT] = {"I",   "II",   "III", "IV", "V",  "VI",
                                              "VII", "VIII", "IX",  "X",  "XI", "XII"};
constexpr char ROMAN_LOWER[12][ROMAN_SLOT] = {"i",   "ii",   "iii", "iv", "v",  "vi",
                                              "vii", "viii", "ix",  "x",  "xi", "xii"};

struct RomanDigit {
  unsigned value;
  std::string_view upper;
  std::string_view lower;
};
// clang-format off
//  value  upper  lower
constexpr std::array<RomanDigit, 13> ROMAN_DIGITS = {{
    {1000, "M",  "m"},
    {900,  "CM", "cm"},
    {500,  "D",  "d"},
    {400,  "CD", "cd"},
    {100,  "C",  "c"},
    {90,   "XC", "xc"},
    {50,   "L",  "l"},
    {40,   "XL", "xl"},
    {10,   "X",  "x"},
    {9,    "IX", "ix"},
    {5,    "V",  "v"},
    {4,    "IV", "iv"},
    {1,    "I",  "i"},
}};
// clang-format on

// The Roman numeral of counter + 1.
void writeRoman(uint8_t counter, bool upper) {
  if (counter < 12) return writeLiteral(upper ? ROMAN_UPPER[counter] : ROMAN_LOWER[counter]);
  unsigned value = counter + 1u;
  for (const RomanDigit& d : ROMAN_DIGITS) {
    for (; value >= d.value; value -= d.value) writeLiteral(upper ? d.upper : d.lower);
  }
}

// A, B, ... Z, then AA, BB, ... ZZ, then AAA: the letter of counter mod 26, written
// counter / 26 + 1 times.
void writeLetters(uint8_t counter, char first) {
  const uint8_t letter = static_cast<uint8_t>(first + counter % 26);
  for (int i = 0; i <= counter / 26; ++i) writeByte(letter);
}

enum NumberKind : uint8_t {
  NUMBER_NONE,
  NUMBER_ROMAN_UPPER,
  NUMBER_LETTER_UPPER,
  NUMBER_DECIMAL,
  NUMBER_LETTER_LOWER,
  NUMBER_ROMAN_LOWER,
};
struct OutlineFormat {
  NumberKind kind;
  char closing;  // after the number, followed by a space
};
// One row per outline level, 0 to 8: I. A. 1. a. i) a) 1), and nothing at 7 and 8.
// clang-format off
//  kind                 closing
constexpr std::array<OutlineFormat, OUTLINE_MAX_LEVEL + 1> OUTLINE_FORMATS = {{
    {NUMBER_ROMAN_UPPER,  '.'},
    {NUMBER_LETTER_UPPER, '.'},
    {NUMBER_DECIMAL,      '.'},
    {NUMBER_LETTER_LOWER, '.'},
    {NUMBER_ROMAN_LOWER,  ')'},
    {NUMBER_LETTER_LOWER, ')'},
    {NUMBER_DECIMAL,      ')'},
    {NUMBER_NONE,         0},
    {NUMBER_NONE,         0},
}};
// clang-format on

// 1.2.3. style: every counter from level 0 to the item's own level.
void writeLegalNumber() {
  if (!writeOutlineStart()) return;
  const uint8_t level = outlineLevel();
  for (int k = 0; k <= level; ++k) {
    writeDecimal(outlineCounter(k) + 1);
    writeByte('.');
  }
  writeByte(' ');
}

// I. A. 1. a. i) a) 1) style: the counter of the item's own level only.
void writeOutlineNumber() {
  if (!writeOutlineStart()) return;
  const uint8_t level = outlineLevel();
  const OutlineFormat& format = OUTLINE_FORMATS[level];
  const uint8_t c = outlineCounter(level);
  switch (format.kind) {
    case NUMBER_NONE:
      return;
    case NUMBER_ROMAN_UPPER:
      writeRoman(c, true);
      break;
    case NUMBER_ROMAN_LOWER:
      writeRoman(c, false);
      break;
    case NUMBER_LETTER_UPPER:
      writeLetters(c, 'A');
      break;
    case NUMBER_LETTER_LOWER:
      writeLetters(c, 'a');
      break;
    case NUMBER_DECIMAL:
      writeDecimal(c + 1);
      break;
  }
  writeByte(static_cast<uint8_t>(format.closing));
  writeByte(' ');
}

// ---------------------------------------------------------------------------------------------
// Objects.

void readSettings() {
  NumberingStyle = ObjectBuffer.bytes[SETTINGS_OFFSET_NUMBERING];
  OutlineIndent = ObjectBuffer.bytes[SETTINGS_OFFSET_INDENT];
}

void writeOutline() {
  if (NumberingStyle == NUMBERING_LEGAL) {
    writeLegalNumber();
  } else {
    writeOutlineNumber();
  }
}

// The control words of the attribute objects, GLED_BOLD_OFF to GLED_UNDERLINE_ON.
constexpr std::array<TextEscape, 4> ATTRIBUTE_WORDS = {escapeOf("\\b0 "), escapeOf("\\b "),
                                                       escapeOf("\\ul0 "), escapeOf("\\ul ")};
static_assert(GLED_UNDERLINE_ON - GLED_BOLD_OFF == 3);
constexpr bool isAttribute(uint8_t type) {
  return type >= GLED_BOLD_OFF && type <= GLED_UNDERLINE_ON;
}

void writeAttribute(GledType type) {
  const TextEscape& word = ATTRIBUTE_WORDS[type - GLED_BOLD_OFF];
  writeBytes(word.text, word.length);
}

using ObjectHandler = void (*)();
struct ObjectAction {
  GledType type;
  ObjectHandler handle;
};
// clang-format off
//  type                 action
constexpr std::array<ObjectAction, 9> OBJECT_ACTIONS = {{
    {GLED_SETTINGS,      readSettings},
    {GLED_HEADER,        [] { writePageText("\n{\\header\\f0 "); }},
    {GLED_FOOTER,        [] { writePageText("\n{\\footer\\f0 "); }},
    {GLED_OUTLINE,       writeOutline},
    {GLED_BOLD_OFF,      [] { writeAttribute(GLED_BOLD_OFF); }},
    {GLED_BOLD_ON,       [] { writeAttribute(GLED_BOLD_ON); }},
    {GLED_UNDERLINE_OFF, [] { writeAttribute(GLED_UNDERLINE_OFF); }},
    {GLED_UNDERLINE_ON,  [] { writeAttribute(GLED_UNDERLINE_ON); }},
    {GLED_FIELD,         writeFieldControl},
}};
// clang-format on

// The action of every type byte, reportUnknown where OBJECT_ACTIONS has none.
constexpr std::array<ObjectHandler, 256> makeObjectHandlers() {
  std::array<ObjectHandler, 256> handlers{};
  handlers.fill(reportUnknown);
  for (const ObjectAction& a : OBJECT_ACTIONS) handlers[a.type] = a.handle;
  return handlers;
}
constexpr std::array<ObjectHandler, 256> OBJECT_HANDLERS = makeObjectHandlers();

void handleObject() {
  ObjectOffset = Doc.offset + Doc.pos - 1;
  const GledType type = readGledObjectFrom([](uint8_t* dest, size_t n) {
    if (n > Doc.end - Doc.pos) [[unlikely]]
      return takeInput(dest, n);
    std::memcpy(dest, InputBlock + Doc.pos, n);
    Doc.pos += n;
    return n;
  });
  if (ObjectBuffer.truncated) [[unlikely]] {
    // The input is used up: nothing is written for the part that is there. An input that
    // could not be read, or is no longer read, has its own report.
    if (!Doc.source->failed() && !Rtf.failed) reportBadContent(PROBLEM_OBJECT_CUT, ObjectOffset);
    return;
  }
  if (!ObjectBuffer.hasType) return reportUnknown();
  OBJECT_HANDLERS[type]();
}

// A CR of the body: with the LF after it (perhaps in the next block) the paragraph end,
// otherwise a character.
void writeCarriageReturn() {
  if (Doc.pos == Doc.end) refillInput();
  if (Doc.pos < Doc.end && InputBlock[Doc.pos] == LF) {
    ++Doc.pos;
    writeLiteral(PARAGRAPH_END);
  } else {
    writeEscaped(BODY_ESCAPES, CR);
  }
}

// Room after the output position for a chunk and the escapes of all its bytes: every escape,
// line end and attribute word is written as ESCAPE_SLOT bytes.
constexpr size_t OUTPUT_MARGIN = CHUNK * ESCAPE_SLOT + CHUNK;

// A special byte at in that needs nothing beyond the input block: an escape (or a candidate of
// the vector path that BODY_ESCAPES writes as itself), a CR with the byte after it in the block,
// an attribute object that lies whole in the block. Writes it and moves in past it; false, with
// nothing done, for any other.
[[gnu::always_inline]] inline bool takeSpecialInBlock(const uint8_t*& in, uint8_t*& out,
                                                      const uint8_t* inEnd) {
  const uint8_t byte = *in;
  if (byte != CR && byte != GLED_MARKER) [[likely]] {
    const TextEscape& e = BODY_ESCAPES[byte];
    std::memcpy(out, e.text, ESCAPE_SLOT);
    out += e.length;
    ++in;
    return true;
  }
  if (inEnd - in < 2) return false;
  if (byte == CR) {
    const TextEscape& e = in[1] == LF ? PARAGRAPH_END_ESCAPE : BODY_ESCAPES[CR];
    std::memcpy(out, e.text, ESCAPE_SLOT);
    out += e.length;
    in += in[1] == LF ? 2 : 1;
    return true;
  }
  const uint8_t length = in[1];
  if (length < 2 || inEnd - (in + 1) < length || !isAttribute(in[2])) return false;
  const TextEscape& word = ATTRIBUTE_WORDS[in[2] - GLED_BOLD_OFF];
  std::memcpy(out, word.text, ESCAPE_SLOT);
  out += word.length;
  in += 1 + length;
  return true;
}

#if defined(__SSE2__)
// The vector path: sixteen bytes at a time copied to the output, and the special bytes among them
// that takeSpecialInBlock takes written over their copies, each followed by a new copy of the
// bytes after it. Returns true at a special byte that the general way must take (in and out at
// it), false where fewer than CHUNK bytes of input are left or the output is past its limit.
[[gnu::always_inline]] inline bool copyChunks(const uint8_t*& in, uint8_t*& out,
                                              const uint8_t* inEnd, const uint8_t* outLimit) {
  const uint8_t* const lastChunk = inEnd - CHUNK;  // the caller has CHUNK bytes at in
  while (in <= lastChunk && out <= outLimit) {
    std::memcpy(out, in, CHUNK);
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    const __m128i shifted = _mm_add_epi8(v, _mm_set1_epi8(BODY_CANDIDATE_SHIFT));
    // (A saturating subtraction leaves the sign bit set exactly where shifted is below.)
    unsigned mask = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_or_si128(_mm_subs_epi8(shifted, _mm_set1_epi8(BODY_CANDIDATE_BELOW)),
                                       _mm_cmpeq_epi8(v, _mm_set1_epi8('\\')))));
    if (mask == 0) [[likely]] {
      in += CHUNK;
      out += CHUNK;
      continue;
    }
    const uint8_t* const chunk = in;
    do {
      const uint8_t* const special = chunk + std::countr_zero(mask);
      out += special - in;
      in = special;
      if (!takeSpecialInBlock(in, out, inEnd)) return true;
      const ptrdiff_t taken = in - chunk;
      if (taken >= static_cast<ptrdiff_t>(CHUNK)) break;
      std::memcpy(out, in, CHUNK);
      mask &= ~0u << taken;
    } while (mask != 0);
    if (in < chunk + CHUNK) {
      out += chunk + CHUNK - in;
      in = chunk + CHUNK;
    }
  }
  return false;
}
#endif

// One pass over the input blocks. The plain text between two special bytes is copied to the
// output whole: by the vector path sixteen bytes at a time (copyChunks); by the scalar path as
// the run the scan found. A special byte is escaped or starts an object. The positions live in
// locals and go back to Doc and Rtf around each object and each block change.
void scanDocument() {
  uint8_t* const outLimit = OutputBlock + RTF_OUTPUT_BLOCK_SIZE - OUTPUT_MARGIN;
  [[maybe_unused]] const bool vector = VECTOR_SCAN_BUILT && ScanPathInUse == SCAN_VECTOR;

  while (Doc.pos < Doc.end || refillInput()) {
    const uint8_t* in = InputBlock + Doc.pos;
    const uint8_t* const inEnd = InputBlock + Doc.end;
    uint8_t* out = OutputBlock + Rtf.used;
    while (in < inEnd) {
      if (out > outLimit) {
        Rtf.used = static_cast<size_t>(out - OutputBlock);
        flushRtf();
        out = OutputBlock;
      }
#if defined(__SSE2__)
      if (vector && inEnd - in >= static_cast<ptrdiff_t>(CHUNK)) {
        if (!copyChunks(in, out, inEnd, outLimit)) continue;
      } else
#endif
      {
        // As far as the output block has room for the run and its margin.
        const uint8_t* const runEnd = in + std::min(inEnd - in, outLimit + CHUNK - out);
        const uint8_t* const stop = findScalar<BODY_SPECIALS>(in, runEnd);
        std::memcpy(out, in, static_cast<size_t>(stop - in));
        out += stop - in;
        in = stop;
        if (in == runEnd) continue;
        if (takeSpecialInBlock(in, out, inEnd)) continue;
      }
      const uint8_t byte = *in++;
      if (byte == GLED_MARKER) {
        // A field object that lies whole in the block is written from there: its sub-type is
        // all it takes.
        if (in != inEnd) {
          const uint8_t length = in[0];
          if (length >= FIELD_OFFSET_SUBTYPE && inEnd - in >= length && in[1] == GLED_FIELD) {
            ObjectOffset = Doc.offset + static_cast<uint64_t>(in - 1 - InputBlock);
            Rtf.used = static_cast<size_t>(out - OutputBlock);
            writeBodyField(in[FIELD_OFFSET_SUBTYPE - 1]);
            out = OutputBlock + Rtf.used;
            in += length;
            continue;
          }
        }
      }
      Doc.pos = static_cast<size_t>(in - InputBlock);
      Rtf.used = static_cast<size_t>(out - OutputBlock);
      if (byte == GLED_MARKER) {
        handleObject();
      } else {
        writeCarriageReturn();
      }
      // The object or the CR may have refilled the input block.
      in = InputBlock + Doc.pos;
      out = OutputBlock + Rtf.used;
      break;
    }
    Doc.pos = static_cast<size_t>(in - InputBlock);
    Rtf.used = static_cast<size_t>(out - OutputBlock);
  }
}

}  // namespace

ConversionOutcome memoToRtf(Source& doc, Sink& rtf, const Reporter& reporter) {
  Doc = DocInput{&doc, 0, 0, 0, false};
  Rtf = RtfOutput{&rtf, 0, false};
  Outcome = ConversionOutcome{};
  Problems = &reporter;
  NumberingStyle = 0;
  OutlineIndent = 0;
  writeBytes(reinterpret_cast<const uint8_t*>(RTF_PROLOGUE.data()), RTF_PROLOGUE.size());
  scanDocument();
  if (doc.failed()) reportBadContent(PROBLEM_DOC_UNREADABLE, Doc.offset + Doc.end);
  writeBytes(reinterpret_cast<const uint8_t*>(RTF_EPILOGUE.data()), RTF_EPILOGUE.size());
  flushRtf();
  Outcome.writeFailed = Rtf.failed;
  return Outcome;
}
