// What the tests of the built kalven program share: its console words as the user sees them,
// and small documents of both kinds with what they convert into.
#pragma once
#include <string>

#include "app/entry.h"
#include "app/report.h"
#include "memo/doc_to_rtf.h"
#include "testing/bytes.h"

inline const std::string USAGE =
    "\n"
    "KALVEN 1.0 - Memo documents of the HP 100LX to RTF and back\n"
    "\n"
    "\n"
    "KALVEN [/d]|[/r] [infile] [outfile]\n"
    "\n"
    "/d /r     : Batch-Mode (for Desktop)\n"
    "/d means DOC to RTF  - /r means RTF to DOC\n"
    "infile    : Input-File\n"
    "outfile   : Output-File\n"
    "\n";
inline const std::string SHORT_USAGE(BATCH_SHORT_USAGE);
inline const std::string RUNNING(BATCH_RUNNING);
inline const std::string DONE(BATCH_DONE);
inline const std::string WRITE_FAILED(BATCH_WRITE_FAILED);
inline const std::string UNKNOWN_OBJECT = "\nERROR : unknown GLED-Object in Document !\n\n";
inline const std::string PROLOGUE(RTF_PROLOGUE);

// "Hi", bold "x", a paragraph end and an e acute: 48 69, bold on, 78, bold off, 0D 0A, 82.
inline const std::string SMALL_DOC = hex("48 69 FF 04 21 03 FF 78 FF 04 20 03 FF 0D 0A 82");
inline const std::string SMALL_RTF = PROLOGUE + "Hi\\b x\\b0 \r\n\\par \\'82}\r\n";

// A minimal RTF document: its conversion to a Memo document must at least hold the preamble.
inline const std::string SMALL_RTF_INPUT = "{\\rtf1\\pc Hello\\par }";
