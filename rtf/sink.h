// Where the RTF reader hands its characters, and the codes it hands for fields. The reader
// only calls these; the program links in the one sink (rtf/rtf_to_doc.cc, which writes a Memo
// body and captures the page header and footer).
#pragma once
#include <cstddef>
#include <cstdint>

#include "convert/convert.h"
#include "rtf/reader.h"

// Codes below the printable range that the keyword table hands to emitChar for fields. Bytes
// 0x01-0x04 of the RTF text are characters (emitTextChar), never fields.
enum MarkerCode : uint8_t {
  MARK_PAGE_NUMBER = 1,
  MARK_TIME = 2,
  MARK_DATE = 3,
  MARK_PAGE_BREAK = 4,
};

// One character for Reader.destination: into the body, a page capture, or nowhere. Never
// fails. The codes 1-4 are fields and the page break, LF is a paragraph end.
[[nodiscard]] RtfResult emitChar(uint8_t c);
// One character of the text (a text byte, a \' escape, \bin data, a Unicode character): the
// byte c whatever its value, so that 0x01-0x04 and LF are characters there, not a field or a
// paragraph end. Never fails.
[[nodiscard]] RtfResult emitTextChar(uint8_t c);
// emitChar for each byte of text, which holds no marker code, 0x00, 0xFF, CR or LF. The
// RUN_READABLE_BYTES bytes from any byte of the text on may be read, also past its end: the
// reader hands runs from its input block, behind whose end KEYWORD_READ_BYTES (rtf/keywords.h)
// can be read.
inline constexpr size_t RUN_READABLE_BYTES = 16;
void emitRun(const uint8_t* text, size_t length);

// The end of a table cell (\cell, \nestcell) and of a table row (\row, \nestrow) in the
// body: the cells of a row are separated by tabs, and a row is a paragraph. Elsewhere nothing.
void endTableCell();
void endTableRow();
// A table row's definition (\trowd) in the body: what follows up to its \row is in the table,
// so a paragraph end there does not end the table (which is counted once, at its first row).
void beginTableRow();

// One more of something the document cannot hold (a picture, an object, a field kept as its
// text); the conversion reports the counts at its end (Reporter::lost).
void noteLoss(LossKind kind);
// A character that the document cannot hold, counted where it is text (not in a skipped group,
// a field instruction or hidden text); emitUnplaced gives it as '?'.
void noteUnplaced();
[[nodiscard]] RtfResult emitUnplaced();
