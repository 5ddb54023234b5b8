// The Memo document to RTF converter: one streaming pass over the document.
#pragma once
#include <cstdio>

#include "app/report.h"

// Converts DocFileName into RtfFileName and reports through app/report.h. Returns the exit
// status of the conversion (EXIT_CLEAN, EXIT_BAD_CONTENT, EXIT_WRITE_FAILED; EXIT_CANNOT_OPEN
// in the interactive mode, where a file that cannot be opened does not end the program).
int convertDocToRtf();
