// The RTF to Memo document converter, with the reader's character sink (rtf/sink.h) and the
// body writer.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "convert/convert.h"
#include "rtf/reader.h"
#include "rtf/sink.h"

// The conversion itself is rtfToMemo (convert/convert.h): the RTF in, the Memo document out,
// the body staged so that the preamble can stand first. Reports the reader's parse error, a
// read error, a cut header or footer, and a staged body that could not be written or read
// back. Bad content: a parse error, a read error, a cut page text. Write failure: the staged
// body, or the output.

// The body is staged, and copied behind the preamble, in blocks of this size.
inline constexpr size_t BODY_BLOCK_SIZE = 64 * 1024;

// Header and footer text as the reader captures it: 79 bytes at most, zero-terminated, a date
// field with NUL_PLACEHOLDER for its 0x00. A field's 8 bytes go in whole or not at all; once an
// item does not fit, the capture is cut there and takes nothing more. A paragraph end is held
// back: followed by more text it is a space, at the end of the text it is dropped.
constexpr int CAPTURE_SIZE = 80;
struct PageCapture {
  uint8_t text[CAPTURE_SIZE];
  uint8_t length;
  uint8_t cut;
  uint8_t heldBreaks;  // paragraph ends since the last item (counted up to 255)
  uint64_t cutOffset;  // where the reader stood in the input when the capture was cut
};
extern PageCapture HeaderCapture;
extern PageCapture FooterCapture;

// The counts of what the document could not keep.
extern std::array<uint64_t, LOSS_KINDS> LostCounts;

// Empties both captures and the counts, takes the body's last bold, underline and styles as
// none and sends the body to body (nowhere when null); a parse (parseRtf) then fills them.
void resetCharacterSink(Sink* body);
// Writes what the body holds back (the notes' texts at its end, rtf/notes.h); false when any
// write of the body has failed.
[[nodiscard]] bool flushBody();

// Writes one character to the body: the tabs that table cells hold back (dropped before a
// paragraph end), its field object for a marker code, the bold and underline objects where the
// attributes changed, then the byte itself (not for 0xFF or a marker code; LF as CR LF).
void writeBodyChar(uint8_t c);
// True when the body's last character is a paragraph end.
bool bodyEndsParagraph();
// The same for a character of the text: the byte c itself, also for 0x01-0x04 and LF (not 0xFF).
void writeBodyText(uint8_t c);
