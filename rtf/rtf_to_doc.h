// The RTF to Memo document converter, with the reader's character sink and the body writer.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "app/report.h"
#include "rtf/reader.h"

// Converts RtfFileName into DocFileName and reports through app/report.h. Returns the exit
// status of the conversion (EXIT_CLEAN, EXIT_BAD_CONTENT, EXIT_WRITE_FAILED; EXIT_CANNOT_OPEN in
// the interactive mode, where a file that cannot be opened does not end the program). Input and
// output that are one file are refused before the output is opened.
[[nodiscard]] int convertRtfToDoc();

// The conversion itself, on open streams: the RTF in, the Memo document out. Stages the body in
// an anonymous temporary file (in TMPDIR, else /tmp) so that the preamble can stand first.
// Prints the reader's "error %d parsing rtf" line and reports a read error, a cut header or
// footer, and a staging file that cannot be had or written. Bad content: a parse error, a read
// error, a cut page text. Write failure: the staging file, or out (flushed; its close is the
// caller's). Nothing is written to out when no staging file can be had.
[[nodiscard]] ConversionOutcome convertRtfStream(std::FILE* in, std::FILE* out);

// Codes below the printable range that the keyword table hands to emitChar for fields. Body
// bytes 0x01-0x04 of the RTF text take the same way.
enum MarkerCode : uint8_t {
  MARK_PAGE_NUMBER = 1,
  MARK_TIME = 2,
  MARK_DATE = 3,
  MARK_PAGE_BREAK = 4,
};

// Header and footer text as the reader captures it: 79 bytes at most, zero-terminated, a date
// field with NUL_PLACEHOLDER for its 0x00. A field's 8 bytes go in whole or not at all; once an
// item does not fit, the capture is cut there and takes nothing more.
constexpr int CAPTURE_SIZE = 80;
struct PageCapture {
  uint8_t text[CAPTURE_SIZE];
  uint8_t length;
  uint8_t cut;
};
extern PageCapture headerCapture;
extern PageCapture footerCapture;

// Bold and underline as the body last received them.
extern uint8_t lastBold;
extern uint8_t lastUnderline;

// Empties both captures, sets lastBold and lastUnderline to 0 and sends the body to body.
void resetCharacterSink(std::FILE* body);
// Writes what the body holds back; false when any write of the body has failed.
[[nodiscard]] bool flushBody();

// The reader's character sink: by the destination, into the body, a capture, or nowhere.
// Never fails.
[[nodiscard]] RtfResult emitChar(uint8_t c);
// emitChar for each byte of text, which holds no marker code, 0xFF, CR or LF.
void emitRun(const uint8_t* text, size_t length);

// Writes one character to the body: its field object for a marker code, the bold and underline
// objects where the attributes changed, then the byte itself (not for 0xFF or a marker code;
// LF as CR LF).
void writeBodyChar(uint8_t c);
