// What the fuzz targets share: the converters run on bytes in memory through the library's
// buffer interface (testing/conversion.h), and a check that ends the run loudly.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "testing/conversion.h"
#include "testing/documents.h"

// The same input converted on the scalar scan path (convert/byte_scan.h) must give what the
// conversion on the vector path gave: the same bytes and the same outcome.
void checkScalarPathAgrees(const Conversion& onVector, Conversion (*convert)(const std::string&),
                           const std::string& input);

// The input with filler in front, so that it starts shift bytes before the end of a
// converter's first input block (of size block, from the converter's header): objects, control
// words and escapes then straddle the block boundary, and the output crosses its own blocks
// there too. The filler is plain text, one byte in and one byte out.
constexpr char FILLER = 'a';
std::string shifted(const uint8_t* data, size_t size, size_t block, size_t shift);
// A shift taken from the input, from 0 to its size (at most 255).
size_t shiftOf(const uint8_t* data, size_t size);

// Writes what failed, with the bytes concerned in hex (at most the first 512), and aborts so
// that the fuzzer keeps the input and a replay fails.
[[noreturn]] void failCheck(const std::string& what, const std::string& bytes);
