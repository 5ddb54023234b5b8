// Program entry: the mode choice from the command line, batch dispatch, the usage texts, and
// the file-name buffers that the dialogs fill and the conversions read.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "app/report.h"

extern uint16_t BatchMode;      // the command line selected batch mode
extern uint16_t BatchDocToRtf;  // the batch direction is Memo document to RTF (else RTF to Memo)
extern uint16_t QuietLosses;    // -q: no line about what a conversion could not keep
// The names of the next conversion, held whole whatever their length.
extern std::string DocFileName;
extern std::string RtfFileName;

// Chooses the mode and runs it. Returns the exit status after a batch conversion (the highest
// of them when several files were converted into a folder) or after the usage or version text;
// the interactive mode and its exits never return.
//
// The command line: an optional "-q" first, then a direction switch (/d /D -d -D, /r /R -r -R)
// and either two names, the input and the output, or one or more inputs and an existing folder
// that each is converted into, under its own name with the other extension. "-" as a name is
// standard input or standard output. "--help", "-h" and "/?" print the usage text, "--version"
// the program's name and version (status 0). Any other start is an interactive start; off the
// palmtop it prints the usage text (status 1), after a line on standard error when the first
// argument was an unknown switch.
int appMain(int argc, char** argv);

// The name that stands for standard input (as the input) or standard output (as the output).
inline constexpr std::string_view STANDARD_STREAM_NAME = "-";

// The short usage line, written when a batch conversion refuses its files.
inline constexpr std::string_view BATCH_SHORT_USAGE =
    "\n KALVEN [/d]|[/r] [infile] [outfile] \n\n\n";
// Writes the short usage line to the batch conversion's console (batchConsole, app/report.h).
void writeShortUsage();
