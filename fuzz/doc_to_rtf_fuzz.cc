// Any bytes as a Memo document: the converter must neither crash nor read or write out of
// bounds, and must write a well-formed RTF frame; its RTF must read back without a crash.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool prepared = (prepareBatchConversions(), true);
  (void)prepared;
  const Converted rtf = convertDocBytes(data, size);
  if (rtf.outcome.writeFailed) failCheck("write failure on a memory stream", rtf.bytes);
  if (const char* fault = rtfOutputFault(rtf.bytes)) failCheck(fault, rtf.bytes);
  const Converted doc = convertRtfBytes(rtf.bytes);
  if (const char* fault = memoOutputFault(doc.bytes)) failCheck(fault, doc.bytes);
  return 0;
}
