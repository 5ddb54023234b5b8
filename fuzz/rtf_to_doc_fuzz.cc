// Any bytes as an RTF file: the reader must neither crash, leak nor read or write out of
// bounds, and the document it writes must be well formed whatever the input held. The same
// bytes behind a block of plain text, so that they straddle the boundary of the reader's input
// block and of the body's staging blocks, must give the same document with that text in front
// of its body.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_util.h"
#include "memo/memo_format.h"

namespace {

// The reader's input block; the body is staged in blocks of the same size.
constexpr size_t INPUT_BLOCK = 64 * 1024;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool prepared = (prepareBatchConversions(), true);
  (void)prepared;
  const Converted doc = convertRtfBytes(data, size);
  if (doc.outcome.writeFailed) failCheck("write failure on a memory stream", doc.bytes);
  if (const char* fault = memoOutputFault(doc.bytes)) failCheck(fault, doc.bytes);

  const size_t shift = shiftOf(data, size);
  const Converted across = convertRtfBytes(shifted(data, size, INPUT_BLOCK, shift));
  const std::string expected = doc.bytes.substr(0, PREAMBLE_SIZE) +
                               std::string(INPUT_BLOCK - shift, FILLER) +
                               doc.bytes.substr(PREAMBLE_SIZE);
  if (across.bytes != expected || across.outcome.badContent != doc.outcome.badContent) {
    failCheck("the RTF converts differently across a block boundary; its body there",
              across.bytes.substr(PREAMBLE_SIZE + INPUT_BLOCK - shift));
  }
  return 0;
}
