#include "rtf/rtf_to_doc.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>

#include "memo/memo_format.h"
#include "rtf/keywords.h"
#include "rtf/notes.h"

PageCapture HeaderCapture;
PageCapture FooterCapture;
std::array<uint64_t, LOSS_KINDS> LostCounts;

namespace {

static_assert(CAPTURE_SIZE <= PAGE_TEXT_SIZE);

// Field objects the marker codes 1-4 stand for in the body.
constexpr FieldObject BODY_FIELDS[] = {
    fieldObject(GLED_FIELD_PAGE_NUMBER),  // MARK_PAGE_NUMBER
    fieldObject(GLED_FIELD_TIME),         // MARK_TIME
    fieldObject(GLED_FIELD_DATE),         // MARK_DATE
    fieldObject(GLED_FIELD_PAGE_BREAK),   // MARK_PAGE_BREAK
};

// The same fields as a header or footer string holds them: 0x00 cannot stand in a string, so
// the date's sub-type is NUL_PLACEHOLDER there. A page break has no field in a page text.
constexpr FieldObject captureField(GledFieldType subType) {
  FieldObject field = fieldObject(subType);
  if (field[FIELD_OFFSET_SUBTYPE] == 0x00) field[FIELD_OFFSET_SUBTYPE] = NUL_PLACEHOLDER;
  return field;
}
constexpr FieldObject CAPTURE_FIELDS[] = {
    captureField(GLED_FIELD_PAGE_NUMBER),  // MARK_PAGE_NUMBER
    captureField(GLED_FIELD_TIME),         // MARK_TIME
    captureField(GLED_FIELD_DATE),         // MARK_DATE
};

constexpr AttributeObject BOLD_ON = attributeObject(GLED_BOLD_ON);
constexpr AttributeObject BOLD_OFF = attributeObject(GLED_BOLD_OFF);
constexpr AttributeObject UNDERLINE_ON = attributeObject(GLED_UNDERLINE_ON);
constexpr AttributeObject UNDERLINE_OFF = attributeObject(GLED_UNDERLINE_OFF);

constexpr uint8_t CR = 0x0D;
constexpr uint8_t LF = 0x0A;
constexpr uint8_t CR_LF[] = {CR, LF};
static_assert(RUN_READABLE_BYTES <= KEYWORD_READ_BYTES);

// The body on its way to the staging store, written in blocks.
struct BodyFile {
  Sink* sink;
  size_t used;
  bool failed;
  uint8_t block[BODY_BLOCK_SIZE];
};
BodyFile Body;

// Once the body cannot be staged, the RTF is not read on: the conversion ends after the block
// at hand, whatever the input's size.
void flushBlock() {
  if (Body.used != 0 && Body.sink != nullptr && !Body.failed &&
      !Body.sink->write(Body.block, Body.used)) {
    Body.failed = true;
  }
  if (Body.failed) stopReading();
  Body.used = 0;
}

inline void putByte(uint8_t c) {
  if (Body.used == BODY_BLOCK_SIZE) flushBlock();
  Body.block[Body.used++] = c;
}

void putBytesAcross(const uint8_t* bytes, size_t n) {
  while (n > 0) {
    if (Body.used == BODY_BLOCK_SIZE) flushBlock();
    const size_t room = BODY_BLOCK_SIZE - Body.used;
    const size_t take = n < room ? n : room;
    std::memcpy(Body.block + Body.used, bytes, take);
    Body.used += take;
    bytes += take;
    n -= take;
  }
}

inline void putBytes(const uint8_t* bytes, size_t n) {
  if (n <= BODY_BLOCK_SIZE - Body.used) [[likely]] {
    std::memcpy(Body.block + Body.used, bytes, n);
    Body.used += n;
    return;
  }
  putBytesAcross(bytes, n);
}

template <size_t N>
void putObject(const std::array<uint8_t, N>& object) {
  putBytes(object.data(), object.size());
}

bool isMarker(uint8_t c) { return c >= MARK_PAGE_NUMBER && c <= MARK_PAGE_BREAK; }

// Tables in the body: a \cell holds back a tab unless its cell's text ended with a paragraph
// end; the held tabs go in front of the next character, or are dropped by a paragraph end or
// a \row.
struct TableState {
  uint32_t heldTabs;
  uint8_t endsParagraph;  // which of the two texts below end with LF
  uint8_t rowOpen;        // a \trowd came, and its \row has not
  uint8_t inTable;        // the body's last paragraphs are a table's rows
};
constexpr uint8_t BODY_ENDS_PARAGRAPH = 1;  // the body's last character is LF
constexpr uint8_t CELL_ENDS_PARAGRAPH = 2;  // and it came since the last \cell or \row
TableState Table;

// The character properties as the body last received them, as a word of CharProps' bytes (the
// eighth byte 0): bold and underline as its last attribute objects set them, italic, strike,
// small capitals and the vertical position as its last character of text had them (from these
// the runs of styles the document cannot hold are counted), hidden always 0. A run of text whose
// properties equal it needs no object, begins no style and is not hidden.
uint64_t BodyProps;

// The word whose bytes in memory are these.
constexpr uint64_t wordOfBytes(std::array<uint8_t, sizeof(uint64_t)> bytes) {
  uint64_t word = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const size_t place = std::endian::native == std::endian::little ? i : bytes.size() - 1 - i;
    word |= uint64_t{bytes[i]} << (8 * place);
  }
  return word;
}
constexpr uint64_t CHAR_PROPS_BYTES = wordOfBytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0});
constexpr uint64_t BOLD_BYTE = wordOfBytes({0xFF, 0, 0, 0, 0, 0, 0, 0});
constexpr uint64_t UNDERLINE_BYTE = wordOfBytes({0, 0xFF, 0, 0, 0, 0, 0, 0});
constexpr uint64_t HIDDEN_BYTE = wordOfBytes({0, 0, 0, 0xFF, 0, 0, 0, 0});
constexpr uint64_t ITALIC_BYTE = wordOfBytes({0, 0, 0xFF, 0, 0, 0, 0, 0});
constexpr uint64_t STRIKE_BYTE = wordOfBytes({0, 0, 0, 0, 0xFF, 0, 0, 0});
constexpr uint64_t SMALL_CAPS_BYTE = wordOfBytes({0, 0, 0, 0, 0, 0xFF, 0, 0});
constexpr uint64_t VERTICAL_BYTE = wordOfBytes({0, 0, 0, 0, 0, 0, 0xFF, 0});
constexpr uint64_t STYLE_BYTES = ITALIC_BYTE | STRIKE_BYTE | SMALL_CAPS_BYTE | VERTICAL_BYTE;
static_assert(offsetof(CharProps, bold) == 0 && offsetof(CharProps, underline) == 1 &&
              offsetof(CharProps, italic) == 2 && offsetof(CharProps, hidden) == 3 &&
              offsetof(CharProps, strike) == 4 && offsetof(CharProps, smallCaps) == 5 &&
              offsetof(CharProps, vertical) == 6 && sizeof(CharProps) == 7);
static_assert(offsetof(GroupState, charProps) == 0 && sizeof(GroupState) >= sizeof(uint64_t));

// The reader's character properties as such a word: the first eight bytes of its state, the
// byte after CharProps masked off.
[[gnu::always_inline]] inline uint64_t readerProps() {
  uint64_t word;
  std::memcpy(&word, static_cast<const GroupState*>(&Reader), sizeof word);
  return word & CHAR_PROPS_BYTES;
}

void appendItem(PageCapture& capture, uint8_t c, bool field);

// An item of a page text that did not fit: the one that cut it, and every one after it.
void countLeftOut(const PageCapture& capture) {
  ++LostCounts[&capture == &HeaderCapture ? LOSS_HEADER_CUT : LOSS_FOOTER_CUT];
}

// Appends one item (a byte, or a whole field for the codes 1-3 unless they are text), after a
// space for each paragraph end held back before it; the first item that does not fit cuts the
// capture, so what it keeps is the text in order up to there.
void appendToCapture(PageCapture& capture, uint8_t c, bool text) {
  if (c == 0x00) return;
  if (capture.cut) {
    if (c != LF || text) countLeftOut(capture);
    return;
  }
  if (c == LF && !text) {
    if (capture.heldBreaks != 0xFF) ++capture.heldBreaks;
    return;
  }
  for (; capture.heldBreaks != 0; --capture.heldBreaks) appendItem(capture, ' ', false);
  appendItem(capture, c, !text && c >= MARK_PAGE_NUMBER && c <= MARK_DATE);
}

void appendItem(PageCapture& capture, uint8_t c, bool field) {
  if (capture.cut) return;
  const uint8_t* item = &c;
  size_t size = 1;
  if (field) {
    item = CAPTURE_FIELDS[c - MARK_PAGE_NUMBER].data();
    size = FIELD_OBJECT_SIZE;
  }
  if (capture.length + size > CAPTURE_SIZE - 1) {
    capture.cut = 1;
    capture.cutOffset = readerOffset();
    countLeftOut(capture);
    return;
  }
  std::memcpy(capture.text + capture.length, item, size);
  capture.length = static_cast<uint8_t>(capture.length + size);
  capture.text[capture.length] = 0x00;
}

// Copies the staged body after the preamble. False when the staging store could not be read
// back; a failed write sets *writeFailed.
bool copyStagedBody(Scratch& staging, Sink& out, bool* writeFailed) {
  if (!staging.rewind()) return false;
  size_t n;
  while ((n = staging.read(Body.block, BODY_BLOCK_SIZE)) > 0) {
    if (!out.write(Body.block, n)) {
      *writeFailed = true;
      return true;
    }
  }
  return !staging.failed();
}

// The offset at which the first of the two captures was cut.
uint64_t firstCut() {
  if (!HeaderCapture.cut) return FooterCapture.cutOffset;
  if (!FooterCapture.cut) return HeaderCapture.cutOffset;
  return std::min(HeaderCapture.cutOffset, FooterCapture.cutOffset);
}

}  // namespace

void resetCharacterSink(Sink* body) {
  HeaderCapture = {};
  FooterCapture = {};
  BodyProps = 0;
  LostCounts = {};
  Body.sink = body;
  Body.used = 0;
  Body.failed = false;
  Table = TableState{};
  resetNotes();
}

bool flushBody() {
  writeNotes();
  flushBlock();
  return !Body.failed;
}

namespace {

// Hidden text is left out, but a field's instruction is read whatever its formatting.
inline bool leftOutAsHidden() {
  return Reader.charProps.hidden && Reader.destination != DEST_FIELD_INSTRUCTION;
}

// Hidden characters of the body and the page texts are counted as left out.
void leaveOutHidden(size_t count) {
  if (Reader.destination != DEST_SKIP) LostCounts[LOSS_HIDDEN] += count;
}

// A character for the destination; text: c is a character whatever its value.
inline void deliver(uint8_t c, bool text) {
  if (leftOutAsHidden()) [[unlikely]] {
    leaveOutHidden(1);
    return;
  }
  switch (Reader.destination) {
    case DEST_BODY:
      if (text) {
        writeBodyText(c);
      } else {
        writeBodyChar(c);
      }
      break;
    case DEST_SKIP:
      break;
    case DEST_HEADER:
      appendToCapture(HeaderCapture, c, text);
      break;
    case DEST_FOOTER:
      appendToCapture(FooterCapture, c, text);
      break;
    case DEST_FIELD_INSTRUCTION:
      noteFieldInstruction(c);
      break;
    case DEST_NOTE:
      addToNote(c, text);
      break;
    case DEST_PN:
      break;
    case DEST_PN_BEFORE:
    case DEST_PN_AFTER:
      addParagraphNumberText(c, Reader.destination == DEST_PN_BEFORE);
      break;
  }
  if (c == LF && !text) endParagraphLabel();
}

}  // namespace

RtfResult emitChar(uint8_t c) {
  deliver(c, false);
  return RTF_OK;
}

RtfResult emitTextChar(uint8_t c) {
  // Only the marker codes and LF differ from emitChar.
  deliver(c, c <= MARK_PAGE_BREAK || c == LF);
  return RTF_OK;
}

namespace {

// A run of text for a page text, a note or a field instruction, one character at a time; out of
// line, so that the body's run stays short.
[[gnu::noinline]] void emitEach(const uint8_t* text, size_t length) {
  for (size_t i = 0; i < length; ++i) deliver(text[i], false);
}

// The bold and underline objects where the properties differ from the body's last.
[[gnu::always_inline]] inline void writeAttributeChanges(uint64_t props) {
  const uint64_t changed = props ^ BodyProps;
  if ((changed & (BOLD_BYTE | UNDERLINE_BYTE)) == 0) [[likely]]
    return;
  if (changed & BOLD_BYTE) putObject(Reader.charProps.bold ? BOLD_ON : BOLD_OFF);
  if (changed & UNDERLINE_BYTE)
    putObject(Reader.charProps.underline ? UNDERLINE_ON : UNDERLINE_OFF);
  BodyProps ^= changed & (BOLD_BYTE | UNDERLINE_BYTE);
}

inline CharProps propsOf(uint64_t word) {
  CharProps props;
  std::memcpy(&props, &word, sizeof props);
  return props;
}

// The styles of the text that the document cannot hold: a run of each begins where a character
// has it and the body's last character of text had not (a style changed from off); paragraph
// ends and fields leave them. Counts the runs that props begin where the body's last text had
// last.
[[gnu::noinline]] void countBegunStyles(uint64_t props, uint64_t last) {
  const uint64_t changed = props ^ last;
  const CharProps was = propsOf(last);
  if ((changed & ITALIC_BYTE) && was.italic == 0) ++LostCounts[LOSS_ITALIC];
  if ((changed & STRIKE_BYTE) && was.strike == 0) ++LostCounts[LOSS_STRIKETHROUGH];
  if ((changed & SMALL_CAPS_BYTE) && was.smallCaps == 0) ++LostCounts[LOSS_SMALL_CAPITALS];
  if (changed & VERTICAL_BYTE) {
    const uint8_t vertical = propsOf(props).vertical;
    if (vertical == VERTICAL_SUPER) ++LostCounts[LOSS_SUPERSCRIPT];
    if (vertical == VERTICAL_SUB) ++LostCounts[LOSS_SUBSCRIPT];
  }
}

[[gnu::always_inline]] inline void noteTextStyles(uint64_t props) {
  const uint64_t last = BodyProps;
  if ((props ^ last) & STYLE_BYTES) [[unlikely]] {
    BodyProps = (last & ~STYLE_BYTES) | (props & STYLE_BYTES);
    countBegunStyles(props, last);
  }
}

// Held tabs in front of a character: written with its attributes, or dropped by a paragraph end.
[[gnu::noinline]] void writeHeldTabs(bool paragraphEnd) {
  if (!paragraphEnd) {
    writeAttributeChanges(readerProps());
    for (; Table.heldTabs != 0; --Table.heldTabs) putByte('\t');
  }
  Table.heldTabs = 0;
}

// A run of text in the body, in the general way: held tabs, attribute changes and begun styles
// in front of it (it holds no paragraph end, marker code or 0xFF, so only its first character
// can meet them), then the run.
[[gnu::noinline]] void writeBodyRun(const uint8_t* text, size_t length) {
  if (Table.heldTabs != 0) [[unlikely]]
    writeHeldTabs(false);
  const uint64_t props = readerProps();
  writeAttributeChanges(props);
  noteTextStyles(props);
  putBytes(text, length);
  Table.endsParagraph = 0;
}

// Any other run: hidden, or for another destination than the body.
[[gnu::noinline]] void emitRunElsewhere(const uint8_t* text, size_t length) {
  if (leftOutAsHidden()) {
    leaveOutHidden(length);
    return;
  }
  if (Reader.destination != DEST_SKIP) emitEach(text, length);
}

// The attribute objects, each in the first five bytes of a word, so that one store writes it.
constexpr uint64_t wordOfObject(const AttributeObject& object) {
  return wordOfBytes({object[0], object[1], object[2], object[3], object[4], 0, 0, 0});
}
constexpr uint64_t BOLD_WORDS[] = {wordOfObject(BOLD_OFF), wordOfObject(BOLD_ON)};
constexpr uint64_t UNDERLINE_WORDS[] = {wordOfObject(UNDERLINE_OFF), wordOfObject(UNDERLINE_ON)};
// A run up to this long is copied in pieces of RUN_READABLE_BYTES, the last one past its end.
constexpr size_t SHORT_RUN_MAX = 256;
// What a short run with both attribute objects in front of it can take of the block.
constexpr size_t SHORT_RUN_ROOM = 2 * sizeof(uint64_t) + SHORT_RUN_MAX + RUN_READABLE_BYTES;

// Copies a short run to out (the bytes copied past its end are overwritten by what follows it).
[[gnu::always_inline]] inline void copyShortRun(uint8_t* out, const uint8_t* text, size_t length) {
  std::memcpy(out, text, RUN_READABLE_BYTES);
  for (size_t done = RUN_READABLE_BYTES; done < length; done += RUN_READABLE_BYTES) {
    std::memcpy(out + done, text + done, RUN_READABLE_BYTES);
  }
}

}  // namespace

void writeBodyChar(uint8_t c) {
  if (Table.heldTabs != 0) [[unlikely]]
    writeHeldTabs(c == LF);
  if (isMarker(c)) putObject(BODY_FIELDS[c - MARK_PAGE_NUMBER]);
  const uint64_t props = readerProps();
  writeAttributeChanges(props);
  if (c == LF) {
    putBytes(CR_LF, sizeof CR_LF);
    // A paragraph outside a table row's definition ends the table.
    if (!Table.rowOpen) Table.inTable = 0;
  } else if (c != GLED_MARKER && !isMarker(c)) {
    noteTextStyles(props);
    putByte(c);
  }
  Table.endsParagraph = c == LF ? BODY_ENDS_PARAGRAPH | CELL_ENDS_PARAGRAPH : 0;
}

void writeBodyText(uint8_t c) {
  if (Table.heldTabs != 0) [[unlikely]]
    writeHeldTabs(false);
  const uint64_t props = readerProps();
  writeAttributeChanges(props);
  noteTextStyles(props);
  if (c != GLED_MARKER) putByte(c);
  Table.endsParagraph = 0;
}

// A run for the body: with the properties of the body's last text, no tab held and room in the
// block it is copied and nothing else is done; a short one with other properties is written
// with its attribute objects straight into the block. The rest goes the general way.
void emitRun(const uint8_t* text, size_t length) {
  if (Reader.destination != DEST_BODY) [[unlikely]]
    return emitRunElsewhere(text, length);
  const uint64_t props = readerProps();
  const uint64_t last = BodyProps;
  if (Table.heldTabs != 0 || length > SHORT_RUN_MAX || Body.used > BODY_BLOCK_SIZE - SHORT_RUN_ROOM)
      [[unlikely]] {
    if (props & HIDDEN_BYTE) return emitRunElsewhere(text, length);
    return writeBodyRun(text, length);
  }
  uint8_t* out = Body.block + Body.used;
  if (props != last) [[unlikely]] {
    if (props & HIDDEN_BYTE) return emitRunElsewhere(text, length);
    const uint64_t changed = props ^ last;
    if (changed & BOLD_BYTE) {
      std::memcpy(out, &BOLD_WORDS[Reader.charProps.bold != 0], sizeof(uint64_t));
      out += ATTRIBUTE_OBJECT_SIZE;
    }
    if (changed & UNDERLINE_BYTE) {
      std::memcpy(out, &UNDERLINE_WORDS[Reader.charProps.underline != 0], sizeof(uint64_t));
      out += ATTRIBUTE_OBJECT_SIZE;
    }
    copyShortRun(out, text, length);
    Body.used = static_cast<size_t>(out + length - Body.block);
    Table.endsParagraph = 0;
    BodyProps = props;
    if (changed & STYLE_BYTES) countBegunStyles(props, last);
    return;
  }
  copyShortRun(out, text, length);
  Body.used += length;
  Table.endsParagraph = 0;
}

bool bodyEndsParagraph() { return Table.endsParagraph & BODY_ENDS_PARAGRAPH; }

// A cell and a row end their paragraph, and with it the paragraph's own list label.
void endTableCell() {
  endParagraphLabel();
  if (Reader.destination != DEST_BODY) return;
  if (!(Table.endsParagraph & CELL_ENDS_PARAGRAPH)) ++Table.heldTabs;
  Table.endsParagraph &= ~CELL_ENDS_PARAGRAPH;
}

void endTableRow() {
  endParagraphLabel();
  if (Reader.destination != DEST_BODY) return;
  Table.heldTabs = 0;
  // The row's own paragraph end does not end the table, which begins at its first row.
  if (!Table.inTable) ++LostCounts[LOSS_TABLE];
  Table.rowOpen = 1;
  if (!(Table.endsParagraph & BODY_ENDS_PARAGRAPH)) writeBodyChar(LF);
  Table.endsParagraph &= ~CELL_ENDS_PARAGRAPH;
  Table.inTable = 1;
  Table.rowOpen = 0;
}

void beginTableRow() {
  if (Reader.destination == DEST_BODY) Table.rowOpen = 1;
}

void noteLoss(LossKind kind) { ++LostCounts[kind]; }

void noteUnplaced() {
  if (Reader.destination != DEST_SKIP && Reader.destination != DEST_FIELD_INSTRUCTION &&
      !leftOutAsHidden()) {
    ++LostCounts[LOSS_UNPLACED];
  }
}

RtfResult emitUnplaced() {
  noteUnplaced();
  return emitChar('?');
}

namespace {

// The preamble written over the room left for it at the front of a sink that can write at an
// offset, through the preamble's ordinary writer.
class PreambleRoom final : public Sink {
 public:
  explicit PreambleRoom(Sink& doc) : doc_(doc) {}
  bool write(const uint8_t* bytes, size_t size) override {
    const bool written = doc_.writeAt(at_, bytes, size);
    at_ += size;
    return written;
  }

 private:
  Sink& doc_;
  uint64_t at_ = 0;
};

// The texts of the room's first preamble: none.
constexpr uint8_t NO_PAGE_TEXT[PAGE_TEXT_SIZE] = {};

}  // namespace

// Where doc can write at an offset, the body goes straight into it after room for the
// preamble (written first as the preamble without page texts, so that the room is part of the
// file from the start), and the preamble goes into the room at the end: the body is written
// once. Elsewhere it is staged in body and copied after the preamble. A failed write of the
// body into doc is a failed output, not a failed staging.
ConversionOutcome rtfToMemo(Source& rtf, Sink& doc, Scratch& body, const Reporter& reporter) {
  ConversionOutcome outcome{false, false};
  const auto badContent = [&](ProblemCode code, int32_t number, uint64_t offset) {
    reporter.report(Problem{code, number, offset});
    outcome.badContent = true;
  };
  const bool direct = doc.canWriteAt();
  if (direct && !writeMemoPreamble(doc, NO_PAGE_TEXT, NO_PAGE_TEXT)) {
    // Not even the room could be written: the input is not read.
    outcome.writeFailed = true;
    return outcome;
  }
  resetCharacterSink(direct ? static_cast<Sink*>(&doc) : &body);
  const RtfResult result = parseRtf(rtf);
  if (result == RTF_ERR_NO_MEMORY) {
    // Out of memory: the document would lack the rest of the input, and does not replace
    // the old one.
    reporter.report(Problem{PROBLEM_PARSE_ERROR, result, readerStopOffset(result)});
    outcome.writeFailed = true;
    outcome.outOfMemory = true;
  } else if (result != RTF_OK && !(rtf.failed() && (result == RTF_ERR_UNCLOSED_GROUP ||
                                                    result == RTF_ERR_EOF_IN_CONTROL))) {
    // (An input cut by a failed read ends where it failed, inside a group or not: only the
    // failed read is reported.)
    badContent(PROBLEM_PARSE_ERROR, result, readerStopOffset(result));
  }
  if (rtf.failed()) badContent(PROBLEM_RTF_UNREADABLE, 0, readerOffset());
  if (HeaderCapture.cut || FooterCapture.cut) badContent(PROBLEM_PAGE_TEXT_CUT, 0, firstCut());
  for (int kind = 0; kind < LOSS_KINDS; ++kind) {
    if (LostCounts[kind] != 0) reporter.lost(static_cast<LossKind>(kind), LostCounts[kind]);
  }
  bool stagedWhole = flushBody();

  // The captures are zero-terminated and shorter than a page text.
  if (direct) {
    PreambleRoom room(doc);
    if (!stagedWhole || !writeMemoPreamble(room, HeaderCapture.text, FooterCapture.text)) {
      outcome.writeFailed = true;
    }
    return outcome;
  }
  if (!writeMemoPreamble(doc, HeaderCapture.text, FooterCapture.text)) {
    outcome.writeFailed = true;
  } else if (stagedWhole) {
    stagedWhole = copyStagedBody(body, doc, &outcome.writeFailed);
  }
  if (!stagedWhole) {
    reporter.report(Problem{PROBLEM_SCRATCH_FAILED, 0, readerOffset()});
    outcome.writeFailed = true;
  }
  return outcome;
}
