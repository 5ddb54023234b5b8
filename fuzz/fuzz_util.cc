/*
 * Repeats a conversion on the scalar scan path to compare results, places input across a block
 * boundary, and ends a failing run with a hex dump.
 */
#include "fuzz/fuzz_util.h"

#include <cstdio>
#include <cstdlib>

#include "testing/bytes.h"

namespace {

constexpr size_t SHOWN_BYTES = 512;

}  // namespace

void checkScalarPathAgrees(const Conversion& onVector, Conversion (*convert)(const std::string&),
                           const std::string& input) {
  const Conversion scalar = onScanPath(SCAN_SCALAR, [&] { return convert(input); });
  if (scalar.output != onVector.output ||
      scalar.outcome.badContent != onVector.outcome.badContent ||
      scalar.outcome.writeFailed != onVector.outcome.writeFailed) {
    failCheck("the scalar scan path converts differently; its output", scalar.output);
  }
}

std::string shifted(const uint8_t* data, size_t size, size_t block, size_t shift) {
  // Needs shift no larger than block, or the unsigned subtraction wraps to a huge count.
  std::string bytes(block - shift, FILLER);
  bytes.append(reinterpret_cast<const char*>(data), size);
  return bytes;
}

size_t shiftOf(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // With 10 bytes and 32 in data[5], 32 % 11 gives 10: the whole input then lies before the
  // boundary.
  return data[size / 2] % (std::min<size_t>(size, 255) + 1);
}

void failCheck(const std::string& what, const std::string& bytes) {
  std::fprintf(stderr, "\nfuzz check failed: %s\n%zu bytes:\n%s%s\n", what.c_str(), bytes.size(),
               toHex(bytes.substr(0, SHOWN_BYTES)).c_str(),
               bytes.size() > SHOWN_BYTES ? " ..." : "");
  std::abort();
}
