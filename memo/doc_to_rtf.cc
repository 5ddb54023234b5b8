// Placeholder until the converter lands.
#include "memo/doc_to_rtf.h"

#include "app/entry.h"

int convertDocToRtf() {
  reportProblem("Memo to RTF is not built yet.", "Not built yet");
  return EXIT_BAD_CONTENT;
}
