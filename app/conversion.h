// One conversion between two named files, the same for both directions: the files are opened
// here (through files/files.h), a conversion onto its own input is refused, and the stream
// converter runs between the start and end reports.
#pragma once
#include <cstdio>
#include <string>

#include "convert/stream.h"

// The RTF converter with the program's staging file for the body (null when none can be had:
// the converter reports that).
ConversionOutcome convertRtfStaged(std::FILE* in, std::FILE* out);

// Converts the file input into the file output with convert, which reads RTF when readsRtf.
// Returns the exit status of the conversion: EXIT_CLEAN, EXIT_BAD_CONTENT, EXIT_WRITE_FAILED,
// or EXIT_CANNOT_OPEN when it was refused (reported; nothing was written). Refused are: an
// input that cannot be opened (a folder too), an input of the other direction (RTF is what
// begins with "{\rtf", after an optional UTF-8 byte order mark and white space, which are not
// converted), and input and output that are one file; then an output that cannot be opened.
// In batch mode the name "-" is standard input as the input and standard output as the
// output (in the interactive mode it is a file). The output takes the place of an existing
// file only when the input was read to its end and everything was written (outputOpen,
// files/files.h); else the file that was there stays as it was, and a new name is not created.
[[nodiscard]] int convertFile(const std::string& input, const std::string& output,
                              StreamConverter convert, bool readsRtf);

// DocFileName into RtfFileName, and RtfFileName into DocFileName.
[[nodiscard]] int convertDocToRtf();
[[nodiscard]] int convertRtfToDoc();
