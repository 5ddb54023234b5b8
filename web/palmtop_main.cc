// The interactive program on the web page's canvas, in the in-memory file system's current
// folder, where the page puts the files the user opens. Ends with the program's status.
#include "app/entry.h"
#include "sim/platform_sim.h"
#include "web/platform_canvas.h"

int main(int, char** argv) {
  simReset();
  simSetLogging(false);
  openPalmtopCanvas();
  // The interactive start: no arguments after the program's name.
  char* programArgs[] = {argv[0], nullptr};
  return appMain(1, programArgs);
}
