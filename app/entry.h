// Program entry: the mode choice from the command line, batch dispatch, the usage texts, and
// the file-name buffers that the dialogs fill and both converters read.
#pragma once
#include <cstdint>
#include <string>

extern uint16_t BatchMode;      // the command line selected batch mode
extern uint16_t BatchDocToRtf;  // batch direction Memo document to RTF
extern uint16_t BatchRtfToDoc;  // batch direction RTF to Memo document
// The names of the next conversion, held whole whatever their length.
extern std::string DocFileName;
extern std::string RtfFileName;

// Exit statuses of the program.
enum ExitStatus : uint8_t {
  EXIT_CLEAN = 0,         // a clean conversion, or the user quit the interactive mode
  EXIT_NOT_PALMTOP = 1,   // an interactive start on a machine that is not the palmtop
  EXIT_CANNOT_OPEN = 2,   // a file could not be opened, or input and output are one file
  EXIT_BAD_CONTENT = 3,   // the conversion completed but met bad content
  EXIT_WRITE_FAILED = 4,  // the output could not be written completely
};

// Chooses the mode and runs it. Returns the exit status after a batch conversion; the
// interactive mode and the exits below never return.
int appMain(int argc, char** argv);

// Writes the short usage line and ends the program with EXIT_CANNOT_OPEN.
[[noreturn]] void exitWithBatchUsage();
