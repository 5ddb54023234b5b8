// kalven-headless SCRIPT: the interactive program on the simulated palmtop without a display,
// fed by a key script (sim/platform_sim_script.h), in the current directory like kalven.
// Exit status: the program's; 9 when the script is used up while the program waits for input;
// 64 for a bad command line or script line (nothing is run); 73 when a shot cannot be written.
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "app/entry.h"
#include "files/files.h"
#include "sim/platform_sim.h"
#include "sim/platform_sim_script.h"
#include "ui/platform.h"

namespace {

constexpr int EXIT_SCRIPT_USED_UP = 9;
constexpr int EXIT_BAD_SCRIPT = 64;
constexpr int EXIT_SHOT_FAILED = 73;

bool readWhole(const char* path, std::string* text) {
  int error = 0;
  std::FILE* file = fileOpenInput(path, &error);
  if (!file) return false;
  char chunk[4096];
  size_t n = 0;
  while ((n = fileRead(file, chunk, sizeof chunk)) > 0) text->append(chunk, n);
  const bool ok = !std::ferror(file);
  std::fclose(file);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  argv = programArguments(&argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: kalven-headless SCRIPT\n");
    return EXIT_BAD_SCRIPT;
  }
  std::string text;
  if (!readWhole(argv[1], &text)) {
    std::fprintf(stderr, "kalven-headless: cannot read the script %s\n", argv[1]);
    return EXIT_BAD_SCRIPT;
  }
  std::vector<ScriptLine> lines;
  std::string error;
  if (!parseKeyScript(text, &lines, &error)) {
    std::fprintf(stderr, "kalven-headless: %s: %s\n", argv[1], error.c_str());
    return EXIT_BAD_SCRIPT;
  }
  simReset();
  simSetLogging(false);
  runKeyScript(std::move(lines), EXIT_SCRIPT_USED_UP, EXIT_SHOT_FAILED);
  // The interactive start: no arguments after the program's name.
  char* programArgs[] = {argv[0], nullptr};
  return appMain(1, programArgs);
}
