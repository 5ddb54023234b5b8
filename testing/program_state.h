// Every global of the program back to program start, and the simulated palmtop back to
// power-on: for tests and fuzz targets that run the toolkit or the shell in-process, one case
// after another. One list, so that none is forgotten in one place. (The converters need none:
// each conversion starts from a fresh state.)
#pragma once
#include "app/entry.h"
#include "sim/platform_sim.h"
#include "ui/dialog.h"
#include "ui/draw.h"
#include "ui/event.h"
#include "ui/menu.h"
#include "ui/window.h"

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
  resetToolkitState();
  BatchMode = 0;
  BatchDocToRtf = 0;
  DocFileName.clear();
  RtfFileName.clear();
}
