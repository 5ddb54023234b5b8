// Any bytes as an RTF file: the reader must neither crash, leak nor read or write out of
// bounds, and the document it writes must be well formed whatever the input held.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool prepared = (prepareBatchConversions(), true);
  (void)prepared;
  const Converted doc = convertRtfBytes(data, size);
  if (doc.outcome.writeFailed) failCheck("write failure on a memory stream", doc.bytes);
  if (const char* fault = memoOutputFault(doc.bytes)) failCheck(fault, doc.bytes);
  return 0;
}
