// Every global of the interactive program back to program start, and the simulated palmtop
// back to power-on: for tests and fuzz targets that run the shell in-process, one case after
// another.
#pragma once
#include "app/entry.h"
#include "memo/doc_to_rtf.h"
#include "sim/platform_sim.h"
#include "ui/dialog.h"
#include "ui/draw.h"
#include "ui/event.h"
#include "ui/menu.h"
#include "ui/window.h"

// Conversions report as in batch mode: console lines, never boxes that wait for a key. For
// tests that run the converters on streams.
inline void useBatchReports() { BatchMode = 1; }

inline void resetProgramState() {
  simReset();
  Drawing = {};
  for (WindowSlot& slot : WindowSlots) slot = WindowSlot{};
  Menu = {};
  DialogFields = {};
  LastKeyScan = 0;
  LastKeyChar = 0;
  BatchMode = 0;
  BatchDocToRtf = 0;
  BatchRtfToDoc = 0;
  DocFileName.clear();
  RtfFileName.clear();
  NumberingStyle = 0;
  OutlineIndent = 0;
}
