// What the fuzz targets share: the converters run on bytes in memory through the same stream
// functions the program uses on files, and a check that ends the run loudly.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "convert/report.h"

// Batch reporting with the console sent to /dev/null: the converters then report as the batch
// program does, and the fuzzer's own output stays readable. Call once, first.
void prepareBatchConversions();

// Each conversion starts as in a fresh program: the Memo converter's numbering style and
// outline indent, which a settings object sets for the rest of a run, are reset first.
struct Converted {
  std::string bytes;          // everything the converter wrote
  ConversionOutcome outcome;  // what it says it met
};
// One conversion of size bytes at data, read from a memory stream into a memory stream.
Converted convertDocBytes(const uint8_t* data, size_t size);
Converted convertRtfBytes(const uint8_t* data, size_t size);
inline Converted convertDocBytes(const std::string& bytes) {
  return convertDocBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}
inline Converted convertRtfBytes(const std::string& bytes) {
  return convertRtfBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// The input with filler in front, so that it starts shift bytes before the end of a
// converter's first input block: objects, control words and escapes then straddle the block
// boundary, and the output crosses its own blocks there too. The filler is plain text, one
// byte in and one byte out.
constexpr char FILLER = 'a';
std::string shifted(const uint8_t* data, size_t size, size_t block, size_t shift);
// A shift taken from the input, from 0 to its size (at most 255).
size_t shiftOf(const uint8_t* data, size_t size);

// Writes what failed, with the bytes concerned in hex (at most the first 512), and aborts so
// that the fuzzer keeps the input and a replay fails.
[[noreturn]] void failCheck(const char* what, const std::string& bytes);

// The first line of every RTF file the Memo converter writes.
inline constexpr char RTF_PROLOGUE[] = "{\\rtf1\\pc \\deff0{\\fonttbl{\\f0\\fnil default;}}\r\n";
constexpr size_t RTF_PROLOGUE_SIZE = sizeof RTF_PROLOGUE - 1;

// Checks of what the converters write, whatever they were given. Each returns a description of
// the first fault found, or nullptr.
//
// An RTF file from the Memo converter: the fixed prologue, the closing "}" and CR LF line ends.
const char* rtfOutputFault(const std::string& rtf);
// A Memo document from the RTF converter: the settings template, a header and a footer object
// with at most 79 bytes of text and zero padding, and a body in which every 0xFF begins one of
// the attribute or field objects and every 0x0A follows a 0x0D.
const char* memoOutputFault(const std::string& doc);

// "FF 04 21 03 FF" -> those five bytes.
std::string hexBytes(const char* text);
