// kalven-window [--scale N]: the interactive program on the simulated palmtop, shown in a
// desktop window, in the current directory like kalven. Exit status: the program's; 64 for a
// bad command line; 69 when no window can be opened.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/entry.h"
#include "files/files.h"
#include "sim/platform_sim.h"
#include "sim/platform_window.h"
#include "ui/event.h"
#include "ui/platform.h"

namespace {

constexpr int DEFAULT_SCALE = 2;
constexpr int EXIT_USAGE = 64;
constexpr int EXIT_NO_WINDOW = 69;

bool parseScale(const char* text, int* scale) {
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || value < 1 || value > WINDOW_MAX_SCALE) return false;
  *scale = static_cast<int>(value);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  argv = programArguments(&argc, argv);
  int scale = DEFAULT_SCALE;
  bool ok = true;
  for (int i = 1; i < argc && ok; ++i) {
    if (std::strcmp(argv[i], "--scale") == 0 && i + 1 < argc) {
      ok = parseScale(argv[++i], &scale);
    } else if (std::strncmp(argv[i], "--scale=", 8) == 0) {
      ok = parseScale(argv[i] + 8, &scale);
    } else {
      ok = false;
    }
  }
  if (!ok) {
    std::fprintf(stderr, "usage: kalven-window [--scale N]   (N from 1 to %d, default %d)\n",
                 WINDOW_MAX_SCALE, DEFAULT_SCALE);
    return EXIT_USAGE;
  }
  simReset();
  simSetLogging(false);
  std::string error;
  // Closing the window ends the program as the Quit menu does.
  if (!openPalmtopWindow(
          scale, [] { quitProgram(EXIT_CLEAN); }, &error)) {
    std::fprintf(stderr, "kalven-window: cannot open a window: %s\n", error.c_str());
    return EXIT_NO_WINDOW;
  }
  // The interactive start: no arguments after the program's name.
  char* programArgs[] = {argv[0], nullptr};
  return appMain(1, programArgs);
}
