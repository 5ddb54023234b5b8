// How a conversion tells the user what happens. This is the one place where batch and
// interactive reporting part: console lines in batch mode, the word "RUNNING" and error boxes
// on the palmtop screen otherwise. Both converters report only through these calls.
#pragma once
#include <cstdint>

// What a conversion met; the exit status follows from it (see conversionExitStatus).
struct ConversionOutcome {
  bool badContent;   // an unknown or truncated object, a parse error, a cut header
  bool writeFailed;  // the output (or the staging file) could not be written completely
};

// EXIT_CLEAN, EXIT_BAD_CONTENT or EXIT_WRITE_FAILED (which wins when both happened).
int conversionExitStatus(const ConversionOutcome& outcome);

// A file of the conversion cannot be opened. Batch mode: the short usage and exit status 2
// (does not return). Interactive: "Unable to open INFILE" or "Unable to open OUTFILE".
void reportCannotOpenInput();
void reportCannotOpenOutput();
// Input and output are the same file. Batch mode: a line, the short usage and exit status 2
// (does not return). Interactive: an error box.
void reportSameFile();

// Batch: "\nRUNNING...\n" and one more line end. Interactive: "RUNNING" at (570, 180).
void reportStart();
// Batch: "\nDONE...\n" and one more line end, or a line saying the output could not be written.
// Interactive: "Unable to write OUTFILE" when it could not, then "RUNNING" drawn again.
void reportEnd(const ConversionOutcome& outcome);

// An object of an unknown type or field sub-type, one report per object.
void reportUnknownObject();
// Bad content other than an unknown object: a console line in batch mode, an error box of at
// most 27 characters otherwise.
void reportProblem(const char* consoleLine, const char* boxText);
