// The Memo document to RTF converter: one streaming pass over the document.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "convert/convert.h"

// Every RTF file the converter writes begins with the prologue and ends with the epilogue.
inline constexpr std::string_view RTF_PROLOGUE =
    "{\\rtf1\\pca \\deff0{\\fonttbl{\\f0\\fnil default;}}\r\n";
inline constexpr std::string_view RTF_EPILOGUE = "}\r\n";

// The document is read, and the RTF written, in blocks of these sizes.
inline constexpr size_t DOC_INPUT_BLOCK_SIZE = 128 * 1024;
inline constexpr size_t RTF_OUTPUT_BLOCK_SIZE = 128 * 1024;

// The conversion itself is memoToRtf (convert/convert.h): the Memo document in, the RTF out
// (bytes exactly as they go to the file, every line end CR LF), unknown and cut objects
// reported. A document without a settings object is numbered in outline style with indent 0.
