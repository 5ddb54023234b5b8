#include "rtf/notes.h"

#include <array>
#include <cstring>
#include <string_view>

#include "rtf/keywords.h"
#include "rtf/reader.h"
#include "rtf/rtf_to_doc.h"
#include "rtf/sink.h"

namespace {

constexpr uint8_t LF = 0x0A;

// How a number is written.
enum NumberKind : uint8_t {
  KIND_DECIMAL,
  KIND_UPPER_LETTER,
  KIND_LOWER_LETTER,
  KIND_UPPER_ROMAN,
  KIND_LOWER_ROMAN,
};

// Room for the longest number: ten digits, or a Roman numeral up to 3999, or letters.
constexpr size_t NUMBER_TEXT_SIZE = 16;
struct NumberText {
  char text[NUMBER_TEXT_SIZE];
  size_t length;
  std::string_view view() const { return {text, length}; }
};

struct RomanDigit {
  unsigned value;
  const char* upper;
};
// clang-format off
//  value  digits
constexpr std::array<RomanDigit, 13> ROMAN_DIGITS = {{
    {1000, "M"}, {900, "CM"}, {500, "D"}, {400, "CD"}, {100, "C"}, {90, "XC"}, {50, "L"},
    {40, "XL"},  {10, "X"},   {9, "IX"},  {5, "V"},    {4, "IV"},  {1, "I"},
}};
// clang-format on
constexpr unsigned ROMAN_MAX = 3999;
constexpr unsigned LETTER_REPEATS_MAX = 8;  // A ... Z, AA ... ZZ, ..., up to 8 letters

// n as the kind writes it; where the kind has no numeral for n (0, or beyond the Roman
// numerals and the letters), in decimal.
NumberText formatNumber(uint32_t n, NumberKind kind) {
  NumberText out{};
  const bool lower = kind == KIND_LOWER_LETTER || kind == KIND_LOWER_ROMAN;
  const char caseBit = lower ? 0x20 : 0;
  if ((kind == KIND_UPPER_ROMAN || kind == KIND_LOWER_ROMAN) && n >= 1 && n <= ROMAN_MAX) {
    unsigned value = n;
    for (const RomanDigit& d : ROMAN_DIGITS) {
      for (; value >= d.value; value -= d.value) {
        for (const char* c = d.upper; *c != '\0'; ++c) out.text[out.length++] = *c | caseBit;
      }
    }
    return out;
  }
  if ((kind == KIND_UPPER_LETTER || kind == KIND_LOWER_LETTER) && n >= 1 &&
      (n - 1) / 26 < LETTER_REPEATS_MAX) {
    const char letter = static_cast<char>(('A' + (n - 1) % 26) | caseBit);
    for (unsigned i = 0; i <= (n - 1) / 26; ++i) out.text[out.length++] = letter;
    return out;
  }
  char digits[NUMBER_TEXT_SIZE];
  size_t count = 0;
  do {
    digits[count++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n != 0);
  while (count != 0) out.text[out.length++] = digits[--count];
  return out;
}

// ---------------------------------------------------------------------------------------------
// Notes. The store holds one record for each note: a header (its kind, whether its text ends
// with a paragraph end, the length of its codes) and the codes: the sink's codes (LF a
// paragraph end, 1-4 fields), with the byte 0x00 in front of a character that would read as
// one of them (and of 0x00 itself).

enum NoteKind : uint8_t { FOOTNOTE = 0, ENDNOTE = 1 };
constexpr uint8_t TEXT_ESCAPE = 0x00;
constexpr size_t RECORD_HEADER = 6;  // kind, ends-paragraph, 32-bit length
constexpr size_t HEADER_KIND = 0;
constexpr size_t HEADER_ENDS_PARAGRAPH = 1;
constexpr size_t HEADER_LENGTH = 2;

struct NoteState {
  size_t used;
  size_t record;     // the header of the open note's record, when it has one
  bool kindOpen;     // a note has begun whose kind (footnote, endnote) is not known yet
  bool recorded;     // the open note has a record
  bool full;         // a note did not fit: no more are kept
  bool markSeen;     // a \chftn in the body since the last note
  bool ownMark;      // the open note has no \chftn: its mark stands in its text
  bool leading;      // nothing but white space in the open note yet
  CharProps anchor;  // bold and underline where the note stands in the body
  uint32_t count[2];
  bool any;  // a note has a record
  uint8_t store[NOTE_STORE_SIZE];
};
NoteState Notes;  // in memory only as far as notes have been kept

bool take(size_t n) {
  if (Notes.full || Notes.used + n > NOTE_STORE_SIZE) {
    Notes.full = true;
    return false;
  }
  return true;
}

void putCode(uint8_t code) { Notes.store[Notes.used++] = code; }

void addCode(uint8_t c, bool text) {
  if (!Notes.recorded) return;
  const bool escaped = text && (c <= MARK_PAGE_BREAK || c == LF);
  if (!take(escaped ? 2 : 1)) return;
  if (escaped) putCode(TEXT_ESCAPE);
  putCode(c);
  Notes.store[Notes.record + HEADER_ENDS_PARAGRAPH] = !text && c == LF;
}

void closeRecord() {
  if (!Notes.recorded) return;
  const auto length = static_cast<uint32_t>(Notes.used - Notes.record - RECORD_HEADER);
  std::memcpy(Notes.store + Notes.record + HEADER_LENGTH, &length, sizeof length);
  Notes.recorded = false;
}

void settle(NoteKind kind) {
  Notes.kindOpen = 0;
  if (Notes.recorded) Notes.store[Notes.record + HEADER_KIND] = kind;
  if (Notes.ownMark) return;
  const NumberText number =
      formatNumber(++Notes.count[kind], kind == FOOTNOTE ? KIND_DECIMAL : KIND_LOWER_ROMAN);
  // The number in the body with the attributes of the place where the note began.
  const CharProps inNote = Reader.charProps;
  Reader.charProps = Notes.anchor;
  for (char c : number.view()) {
    writeBodyText(static_cast<uint8_t>(c));
    addCode(static_cast<uint8_t>(c), true);
  }
  Reader.charProps = inNote;
  addCode(' ', true);
}

void replayRecords(NoteKind kind) {
  for (size_t at = 0; at < Notes.used;) {
    uint32_t length;
    std::memcpy(&length, Notes.store + at + HEADER_LENGTH, sizeof length);
    const uint8_t* code = Notes.store + at + RECORD_HEADER;
    const uint8_t* const end = code + length;
    if (Notes.store[at + HEADER_KIND] == kind) {
      while (code != end) {
        const uint8_t c = *code++;
        if (c == TEXT_ESCAPE) {
          writeBodyText(*code++);
        } else {
          writeBodyChar(c);
        }
      }
      if (!Notes.store[at + HEADER_ENDS_PARAGRAPH]) writeBodyChar(LF);
    }
    at = static_cast<size_t>(end - Notes.store);
  }
}

// ---------------------------------------------------------------------------------------------
// List numbers of {\*\pn ...}.

constexpr uint8_t LEVEL_BODY = 0;  // \pnlvlbody; \pnlvlN is level N, 1 to 9
constexpr uint8_t LEVELS = 10;
constexpr uint8_t LEVEL_BULLET = 10;
constexpr uint8_t LEVEL_CONTINUE = 11;
constexpr size_t LABEL_TEXT_SIZE = 32;

struct LabelText {
  uint8_t text[LABEL_TEXT_SIZE];
  uint8_t length;
};
struct LevelCount {
  bool used;
  NumberKind kind;
  uint32_t next;
};
struct ParagraphNumberState {
  // The \pn group being read.
  uint8_t level;
  NumberKind kind;
  bool hasStart;
  uint32_t start;
  LabelText before;
  LabelText after;
  // The paragraph has its label; the count of each level.
  bool labelled;
  LevelCount levels[LEVELS];
};
ParagraphNumberState Pn;

void emitLabelText(const LabelText& t) {
  for (uint8_t i = 0; i < t.length; ++i) (void)emitTextChar(t.text[i]);
}

}  // namespace

void resetNotes() {
  Notes.used = 0;
  Notes.kindOpen = Notes.recorded = Notes.full = Notes.markSeen = Notes.ownMark = false;
  Notes.any = false;
  Notes.count[FOOTNOTE] = Notes.count[ENDNOTE] = 0;
  Pn = ParagraphNumberState{};
}

void markNote() {
  if (Reader.destination == DEST_BODY) Notes.markSeen = true;
}

void beginNote() {
  // A note whose group went on into a skipped destination of its own (a \pict in its text, say)
  // ends only where its group closed to another destination: it is ended here, as writeNotes
  // ends one that the input leaves open, so that its record is whole before the next begins.
  endNote();
  Notes.kindOpen = 1;
  Notes.anchor = Reader.charProps;
  Notes.ownMark = !Notes.markSeen;
  Notes.markSeen = false;
  Notes.leading = true;
  Notes.recorded = take(RECORD_HEADER);
  if (Notes.recorded) {
    Notes.record = Notes.used;
    std::memset(Notes.store + Notes.used, 0, RECORD_HEADER);
    Notes.used += RECORD_HEADER;
    Notes.store[Notes.record + HEADER_ENDS_PARAGRAPH] = 1;  // an empty note: no paragraph
    Notes.any = true;
  }
}

void markEndnote() {
  if (Notes.kindOpen) settle(ENDNOTE);
}

void settleNoteKind() {
  if (Notes.kindOpen) settle(FOOTNOTE);
}

void addToNote(uint8_t c, bool text) {
  settleNoteKind();
  // White space and paragraph ends before the note's first character are left out.
  if (Notes.leading) {
    if (c == ' ' || c == '\t' || (c == LF && !text)) return;
    Notes.leading = false;
  }
  addCode(c, text);
}

void endNote() {
  settleNoteKind();
  closeRecord();
}

void writeNotes() {
  if (!Notes.any) return;
  Notes.any = false;
  endNote();  // a note that the input left open
  // The notes carry no bold or underline of their own.
  Reader.charProps = CharProps{};
  if (!bodyEndsParagraph()) writeBodyChar(LF);
  writeBodyChar(LF);
  replayRecords(FOOTNOTE);
  replayRecords(ENDNOTE);
}

void beginParagraphNumber() {
  Pn.level = LEVEL_BODY;
  Pn.kind = KIND_DECIMAL;
  Pn.hasStart = false;
  Pn.before.length = Pn.after.length = 0;
}

void applyParagraphNumberWord(uint16_t id) {
  if (Reader.destination != DEST_PN) return;
  switch (id) {
    case SPECIAL_PN_LEVEL_BODY:
      Pn.level = LEVEL_BODY;
      return;
    case SPECIAL_PN_LEVEL:
      if (Reader.wordHasParam && Reader.lastLongParam >= 1 && Reader.lastLongParam < LEVELS) {
        Pn.level = static_cast<uint8_t>(Reader.lastLongParam);
      }
      return;
    case SPECIAL_PN_BULLET:
      Pn.level = LEVEL_BULLET;
      return;
    case SPECIAL_PN_CONTINUE:
      Pn.level = LEVEL_CONTINUE;
      return;
    case SPECIAL_PN_DECIMAL:
    case SPECIAL_PN_UPPER_LETTER:
    case SPECIAL_PN_LOWER_LETTER:
    case SPECIAL_PN_UPPER_ROMAN:
    case SPECIAL_PN_LOWER_ROMAN:
      Pn.kind = static_cast<NumberKind>(KIND_DECIMAL + (id - SPECIAL_PN_DECIMAL));
      return;
    case SPECIAL_PN_START:
      Pn.hasStart = true;
      Pn.start = Reader.wordHasParam ? static_cast<uint16_t>(Reader.lastLongParam) : 1;
      return;
  }
}

void addParagraphNumberText(uint8_t c, bool before) {
  LabelText& t = before ? Pn.before : Pn.after;
  if (t.length < LABEL_TEXT_SIZE && c >= 0x20 && c != 0xFF) t.text[t.length++] = c;
}

void endParagraphNumber() {
  if (Pn.level == LEVEL_CONTINUE) return;
  if (Pn.level == LEVEL_BULLET) {
    if (!Pn.labelled) {
      (void)emitTextChar(0xFA);
      (void)emitTextChar('\t');
    }
    Pn.labelled = true;
    return;
  }
  LevelCount& count = Pn.levels[Pn.level];
  const uint32_t n = count.used && !Pn.hasStart && count.kind == Pn.kind
                         ? count.next
                         : (Pn.hasStart ? Pn.start : 1);
  count = LevelCount{true, Pn.kind, n + 1};
  if (!Pn.labelled) {
    emitLabelText(Pn.before);
    const NumberText number = formatNumber(n, Pn.kind);
    for (char c : number.view()) (void)emitTextChar(static_cast<uint8_t>(c));
    emitLabelText(Pn.after);
    (void)emitTextChar('\t');
  }
  Pn.labelled = true;
}

void markParagraphLabel() {
  if (Reader.destination != DEST_SKIP) Pn.labelled = true;
}

void endParagraphLabel() { Pn.labelled = false; }
