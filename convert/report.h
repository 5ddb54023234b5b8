// What a conversion reports and how it ends. The converters (memo/, rtf/) report only through
// these calls and know nothing of who hears them; the program links in the one implementation
// (app/report.cc: console lines in batch mode, error boxes on the palmtop screen otherwise), as
// it links one implementation of ui/platform.h.
#pragma once
#include <cstdint>

// Exit statuses of the program. A conversion ends with one of 0, 2, 3 or 4.
enum ExitStatus : uint8_t {
  EXIT_CLEAN = 0,         // a clean conversion, or the user quit the interactive mode
  EXIT_NOT_PALMTOP = 1,   // an interactive start on a machine that is not the palmtop
  EXIT_CANNOT_OPEN = 2,   // a file could not be opened, or input and output are one file
  EXIT_BAD_CONTENT = 3,   // the conversion completed but met bad content
  EXIT_WRITE_FAILED = 4,  // the output could not be written completely
};

// What a conversion met; the exit status follows from it.
struct ConversionOutcome {
  bool badContent;           // an unknown or truncated object, a parse error, a cut header
  bool writeFailed;          // the output (or the staging file) could not be written completely
  bool outOfMemory = false;  // why it could not: the conversion ran out of memory
};

// EXIT_CLEAN, EXIT_BAD_CONTENT or EXIT_WRITE_FAILED (which wins when both happened).
constexpr int conversionExitStatus(const ConversionOutcome& outcome) {
  if (outcome.writeFailed) return EXIT_WRITE_FAILED;
  if (outcome.badContent) return EXIT_BAD_CONTENT;
  return EXIT_CLEAN;
}

// What an RTF to Memo conversion could not keep, kind by kind, in the order the program names
// them. The styles are counted in runs: a run begins at a character of the body that has the
// style where the one before it had not.
enum LossKind : uint8_t {
  LOSS_ITALIC = 0,          // runs of italic text (the text is kept, plain)
  LOSS_STRIKETHROUGH = 1,   // runs of struck-through text
  LOSS_SMALL_CAPITALS = 2,  // runs of small capitals (the letters are kept as written)
  LOSS_SUPERSCRIPT = 3,     // runs of superscript (kept on the line)
  LOSS_SUBSCRIPT = 4,       // runs of subscript
  LOSS_HIDDEN = 5,          // characters of hidden text, left out
  LOSS_PICTURE = 6,         // pictures
  LOSS_OBJECT = 7,          // embedded objects and drawing shapes (a text box keeps its text)
  LOSS_FIELD = 8,           // fields other than page number, date and time: kept as their text
  LOSS_TABLE = 9,           // tables: kept as rows of tab-separated cells
  LOSS_UNPLACED = 10,       // characters the document cannot hold, given as '?'
  LOSS_HEADER_CUT = 11,     // characters of the header text past its 79 bytes
  LOSS_FOOTER_CUT = 12,     // the same for the footer
  LOSS_KINDS = 13,
};
// count more of kind were not kept; once per kind at the end of the conversion.
void reportLoss(LossKind kind, uint64_t count);

// An object of an unknown type or field sub-type, one report per object.
void reportUnknownObject();
// Bad content other than an unknown object: a console line in batch mode, an error box of at
// most 27 characters otherwise.
void reportProblem(const char* consoleLine, const char* boxText);
// The RTF reader stopped at the error code: "error %d parsing rtf\n" on standard output, in
// both modes.
void reportParseError(int code);
