// Any bytes as a Memo document: the converter must neither crash nor read or write out of
// bounds, and must write a well-formed RTF frame; its RTF must read back without a crash. The
// same bytes behind a block of plain text, so that they straddle the boundary of the
// converter's input and output blocks, must convert to the same RTF behind that text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_util.h"

namespace {

// The converter's input block; the output block has the same size.
constexpr size_t INPUT_BLOCK = 128 * 1024;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool prepared = (prepareBatchConversions(), true);
  (void)prepared;
  const Converted rtf = convertDocBytes(data, size);
  if (rtf.outcome.writeFailed) failCheck("write failure on a memory stream", rtf.bytes);
  if (const char* fault = rtfOutputFault(rtf.bytes)) failCheck(fault, rtf.bytes);
  const Converted doc = convertRtfBytes(rtf.bytes);
  if (const char* fault = memoOutputFault(doc.bytes)) failCheck(fault, doc.bytes);

  const size_t shift = shiftOf(data, size);
  const std::string padded = shifted(data, size, INPUT_BLOCK, shift);
  const Converted across = convertDocBytes(padded);
  const std::string expected = rtf.bytes.substr(0, RTF_PROLOGUE_SIZE) +
                               std::string(INPUT_BLOCK - shift, FILLER) +
                               rtf.bytes.substr(RTF_PROLOGUE_SIZE);
  if (across.bytes != expected || across.outcome.badContent != rtf.outcome.badContent) {
    failCheck("the document converts differently across a block boundary; its RTF there",
              across.bytes.substr(RTF_PROLOGUE_SIZE + INPUT_BLOCK - shift));
  }
  return 0;
}
