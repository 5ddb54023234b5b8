// Program entry: the mode choice from the command line, batch dispatch, the usage texts, and
// the file-name buffers that the dialogs fill and the conversions read.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "app/report.h"

extern uint16_t BatchMode;      // the command line selected batch mode
extern uint16_t BatchDocToRtf;  // the batch direction is Memo document to RTF (else RTF to Memo)
// The names of the next conversion, held whole whatever their length.
extern std::string DocFileName;
extern std::string RtfFileName;

// Chooses the mode and runs it. Returns the exit status after a batch conversion; the
// interactive mode and the exits below never return.
int appMain(int argc, char** argv);

// The short usage line, written when a file of a batch conversion cannot be opened.
inline constexpr std::string_view BATCH_SHORT_USAGE =
    "\n KALVEN [/d]|[/r] [infile] [outfile] \n\n\n";
// Writes the short usage line and ends the program with EXIT_CANNOT_OPEN.
[[noreturn]] void exitWithBatchUsage();
