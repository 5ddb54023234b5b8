// Placeholder until the converter lands.
#include "rtf/rtf_to_doc.h"

#include "app/entry.h"
#include "app/report.h"

int convertRtfToDoc() {
  reportProblem("RTF to Memo is not built yet.", "Not built yet");
  return EXIT_BAD_CONTENT;
}
