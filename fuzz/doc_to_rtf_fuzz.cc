// Any bytes as a Memo document: the converter must neither crash nor read or write out of
// bounds, and must write a well-formed RTF frame; its RTF must read back without a crash. The
// same bytes behind a block of plain text, so that they straddle the boundary of the
// converter's input and output blocks, must convert to the same RTF behind that text.
// Converted with the scalar scan instead of the vector one, the bytes must give the same RTF.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_util.h"
#include "memo/doc_to_rtf.h"

namespace {

// The shift reaches across both blocks only while they have one size.
constexpr size_t INPUT_BLOCK = DOC_INPUT_BLOCK_SIZE;
static_assert(RTF_OUTPUT_BLOCK_SIZE == INPUT_BLOCK);
constexpr size_t PROLOGUE_SIZE = RTF_PROLOGUE.size();

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const Conversion rtf = convertDoc(input);
  if (rtf.outcome.writeFailed) failCheck("write failure on a memory stream", rtf.output);
  if (std::string fault = rtfDocumentFault(rtf.output); !fault.empty())
    failCheck(fault, rtf.output);
  const Conversion doc = convertRtf(rtf.output);
  if (std::string fault = memoDocumentFault(doc.output); !fault.empty())
    failCheck(fault, doc.output);

  checkScalarPathAgrees(rtf, convertDoc, input);

  const size_t shift = shiftOf(data, size);
  const std::string padded = shifted(data, size, INPUT_BLOCK, shift);
  const Conversion across = convertDoc(padded);
  const std::string expected = rtf.output.substr(0, PROLOGUE_SIZE) +
                               std::string(INPUT_BLOCK - shift, FILLER) +
                               rtf.output.substr(PROLOGUE_SIZE);
  if (across.output != expected || across.outcome.badContent != rtf.outcome.badContent) {
    failCheck("the document converts differently across a block boundary; its RTF there",
              across.output.substr(PROLOGUE_SIZE + INPUT_BLOCK - shift));
  }
  return 0;
}
