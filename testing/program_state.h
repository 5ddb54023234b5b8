// Every global of the program back to program start, and the simulated palmtop back to
// power-on: for tests and fuzz targets that run the converters, the toolkit or the shell
// in-process, one case after another. One list, so that none is forgotten in one place.
#pragma once
#include <cstring>

#include "app/entry.h"
#include "memo/doc_to_rtf.h"
#include "memo/memo_format.h"
#include "rtf/reader.h"
#include "rtf/rtf_to_doc.h"
#include "sim/platform_sim.h"
#include "ui/dialog.h"
#include "ui/draw.h"
#include "ui/event.h"
#include "ui/menu.h"
#include "ui/window.h"

// The converters' state that lasts from one conversion to the next. Needs no palmtop.
inline void resetConverterState() {
  NumberingStyle = 0;
  OutlineIndent = 0;
  ObjectBuffer = {};
  std::memset(PageHeaderText, 0, sizeof PageHeaderText);
  std::memset(PageFooterText, 0, sizeof PageFooterText);
  resetReader();
  HeaderCapture = {};
  FooterCapture = {};
  LastBold = 0;
  LastUnderline = 0;
}

// The toolkit's state and the simulated palmtop.
inline void resetToolkitState() {
  simReset();
  Drawing = {};
  WindowSlots = {};
  WindowAllocationFailures = 0;
  Menu = {};
  DialogFields = {};
  LastKeyScan = 0;
  LastKeyChar = 0;
}

inline void resetProgramState() {
  resetConverterState();
  resetToolkitState();
  BatchMode = 0;
  BatchDocToRtf = 0;
  DocFileName.clear();
  RtfFileName.clear();
}

// Conversions report as in batch mode: console lines, never boxes that wait for a key. For
// tests that run the converters on streams.
inline void useBatchReports() { BatchMode = 1; }
