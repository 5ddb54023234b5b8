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

// An object of an unknown type or field sub-type, one report per object.
void reportUnknownObject();
// Bad content other than an unknown object: a console line in batch mode, an error box of at
// most 27 characters otherwise.
void reportProblem(const char* consoleLine, const char* boxText);
// The RTF reader stopped at the error code: "error %d parsing rtf\n" on standard output, in
// both modes.
void reportParseError(int code);
