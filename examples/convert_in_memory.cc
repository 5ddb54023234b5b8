// Converts a Memo document held in memory to RTF and back, with the converters' library
// (kalven_convert) alone: no files, and no console but what this program prints itself.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "convert/convert.h"

// Prints each problem a conversion meets: its code, its number and where it was in the input.
class PrintingReporter final : public Reporter {
 public:
  void report(const Problem& problem) const override {
    std::printf("problem %d (%d) at byte %llu\n", problem.code, static_cast<int>(problem.number),
                static_cast<unsigned long long>(problem.offset));
  }
};

int main() {
  // "Hello, ", "world" between bold on and bold off, a paragraph end, and an object of a type
  // that no Memo document has (0x77).
  const std::vector<uint8_t> doc = {
      'H', 'e', 'l', 'l',  'o',  ',',  ' ',  0xFF, 0x04, 0x21, 0x03, 0xFF, 'w',  'o',
      'r', 'l', 'd', 0xFF, 0x04, 0x20, 0x03, 0xFF, 0x0D, 0x0A, 0xFF, 0x03, 0x77, 0xFF,
  };
  const PrintingReporter reporter;

  std::vector<uint8_t> rtf;
  const ConversionOutcome there = memoToRtf(doc, rtf, reporter);
  std::fwrite(rtf.data(), 1, rtf.size(), stdout);
  std::printf("RTF: %zu bytes, %s\n", rtf.size(), there.clean() ? "clean" : "with problems");

  std::vector<uint8_t> back;
  const ConversionOutcome again = rtfToMemo(rtf, back, reporter);
  std::printf("Memo document: %zu bytes, %s\n", back.size(),
              again.clean() ? "clean" : "with problems");
  return again.writeFailed ? 1 : 0;
}
