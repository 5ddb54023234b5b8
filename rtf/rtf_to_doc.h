// The RTF to Memo document converter, with the reader's character sink and the body writer.
#pragma once
#include <cstdio>

#include "app/report.h"

// Converts RtfFileName into DocFileName and reports through app/report.h. Returns the exit
// status of the conversion, as convertDocToRtf does.
int convertRtfToDoc();

// The conversion itself, on open streams: the RTF in, the Memo document out. Stages the body in
// an anonymous temporary file so that the preamble can stand first.
ConversionOutcome convertRtfStream(std::FILE* in, std::FILE* out);
