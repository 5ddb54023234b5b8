// Any bytes as an RTF file: the reader must neither crash, leak nor read or write out of
// bounds, and the document it writes must be well formed whatever the input held. The same
// bytes behind a block of plain text, so that they straddle the boundary of the reader's input
// block and of the body's staging blocks, must give the same document with that text in front
// of its body.
// Converted with the scalar scan instead of the vector one, the bytes must give the same document,
// and so they must with the body staged (into an output that cannot be written at an offset)
// instead of written straight after room for the preamble, and read in small blocks, by the
// reader itself or ahead of it on threads.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

#include "fuzz/fuzz_util.h"
#include "memo/memo_format.h"
#include "rtf/reader.h"
#include "rtf/rtf_to_doc.h"

namespace {

// The shift reaches across the reader's and the body's blocks only while they have one size.
constexpr size_t INPUT_BLOCK = RTF_INPUT_BLOCK_SIZE;
static_assert(BODY_BLOCK_SIZE == INPUT_BLOCK);

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const Conversion doc = convertRtf(input);
  if (doc.outcome.writeFailed) failCheck("write failure on a memory stream", doc.output);
  if (std::string fault = memoDocumentFault(doc.output); !fault.empty())
    failCheck(fault, doc.output);

  checkScalarPathAgrees(doc, convertRtf, input);

  // Read ahead in small blocks, whose edges fall everywhere in it, the RTF must give the same.
  const size_t block = 1 + (size == 0 ? 0 : data[0] % 97);
  for (const bool ahead : {true, false}) {
    const Conversion small = onReadPath({block, ahead}, [&] { return convertRtf(input); });
    if (small.output != doc.output || small.console != doc.console ||
        small.outcome.badContent != doc.outcome.badContent) {
      failCheck(ahead ? "the RTF read ahead in small blocks converts differently; its output"
                      : "the RTF read in small blocks converts differently; its output",
                small.output);
    }
  }

  FailingSink staged(std::numeric_limits<size_t>::max());
  MemoryScratch body;
  SpanSource in(bytesOf(input));
  const ConversionOutcome stagedOutcome = rtfToMemo(in, staged, body, NO_REPORTS);
  if (staged.written() != doc.output || stagedOutcome.badContent != doc.outcome.badContent) {
    failCheck("the staged body gives another document", staged.written());
  }

  const size_t shift = shiftOf(data, size);
  const Conversion across = convertRtf(shifted(data, size, INPUT_BLOCK, shift));
  const std::string expected = doc.output.substr(0, PREAMBLE_SIZE) +
                               std::string(INPUT_BLOCK - shift, FILLER) +
                               doc.output.substr(PREAMBLE_SIZE);
  if (across.output != expected || across.outcome.badContent != doc.outcome.badContent) {
    failCheck("the RTF converts differently across a block boundary; its body there",
              across.output.substr(PREAMBLE_SIZE + INPUT_BLOCK - shift));
  }
  return 0;
}
