// The Memo document to RTF converter: one streaming pass over the document.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "convert/report.h"

// The numbering style (offset 13) and outline indent (offset 15) of the last settings object
// read in this run of the program; 0 at program start. A conversion does not reset them, so a
// document without a settings object is numbered as the last document that had one.
extern uint8_t NumberingStyle;
extern uint8_t OutlineIndent;

// Every RTF file the converter writes begins with the prologue and ends with the epilogue.
inline constexpr std::string_view RTF_PROLOGUE =
    "{\\rtf1\\pc \\deff0{\\fonttbl{\\f0\\fnil default;}}\r\n";
inline constexpr std::string_view RTF_EPILOGUE = "}\r\n";

// The document is read, and the RTF written, in blocks of these sizes.
inline constexpr size_t DOC_INPUT_BLOCK_SIZE = 128 * 1024;
inline constexpr size_t RTF_OUTPUT_BLOCK_SIZE = 128 * 1024;

// The conversion, on open streams: the Memo document in, the RTF out (bytes exactly as they go
// to the file, every line end CR LF). Reports unknown and truncated objects through
// convert/report.h and says what it met; the write check covers what reached the stream (it is
// flushed), not its close. Reads the input only through stdio and never past ObjectBuffer.
[[nodiscard]] ConversionOutcome convertDocStream(std::FILE* in, std::FILE* out);
