// The Memo document to RTF converter: one streaming pass over the document.
#pragma once
#include <cstdio>

#include "app/report.h"

// Converts DocFileName into RtfFileName and reports through app/report.h. Returns the exit
// status of the conversion (EXIT_CLEAN, EXIT_BAD_CONTENT, EXIT_WRITE_FAILED; EXIT_CANNOT_OPEN
// in the interactive mode, where a file that cannot be opened does not end the program).
int convertDocToRtf();

// The conversion itself, on open streams: the Memo document in, the RTF out (bytes exactly as
// they go to the file, every line end CR LF). Reports unknown objects through app/report.h and
// says what it met; the write check covers what reached the stream, not its close.
ConversionOutcome convertDocStream(std::FILE* in, std::FILE* out);
