// The RTF to Memo document converter, with the reader's character sink and the body writer.
#pragma once

// Converts RtfFileName into DocFileName and reports through app/report.h. Returns the exit
// status of the conversion, as convertDocToRtf does.
int convertRtfToDoc();
