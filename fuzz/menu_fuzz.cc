// Random key scripts on the simulated palmtop: the main loop's menu machine, the help window,
// the About and error boxes, both conversion dialogs with their picker, and the conversions
// they start. Whatever the keys, nothing may crash, and every time the program is back in its
// main loop every window slot must be free and the screen outside the two bars as it was.
//
// Input: byte 0 is the length n of the list file the picker leaves, byte 1 how the picker
// behaves, then n bytes of list file, then the key script, one event per byte:
//   0x00-0x9F  tap a key          0xA0-0xBF  press (and hold) a key
//   0xC0-0xCF  release the key pressed last   0xD0-0xFF  type one of a few file names (two of
//   them name files of bad content)
// When the script is used up, the program is led back to its main loop (held keys released,
// the menu closed with Esc, dialogs and boxes left with F9) and the run ends there.
//
// The program ends through quitProgram and std::exit; this target is linked with
// -Wl,--wrap=exit, so that such an exit during a run comes back here as the end of the run.
#include <setjmp.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/entry.h"
#include "app/shell.h"
#include "fuzz/fuzz_util.h"
#include "memo/doc_to_rtf.h"
#include "sim/platform_sim.h"
#include "testing/bytes.h"
#include "testing/program_state.h"
#include "ui/bars.h"
#include "ui/dialog.h"
#include "ui/draw.h"
#include "ui/event.h"
#include "ui/menu.h"
#include "ui/window.h"

extern "C" [[noreturn]] void __real_exit(int status);

namespace {

// Rows of the title bar and the key bar, which commands redraw.
constexpr int TITLE_BAR_ROWS = 10;
constexpr int KEY_BAR_TOP = 190;

// Wind-down keys allowed before the program counts as stuck outside its main loop.
constexpr int MAX_WIND_DOWN = 64;

constexpr const char* KEY_NAMES[] = {
    "F1",  "F2",        "F3", "F4",   "F5",   "F6",    "F7",  "F8",   "F9",  "F10",  "Esc", "Enter",
    "Tab", "Backspace", "Up", "Down", "Left", "Right", "Alt", "Menu", "Del", "Home", "End",
};
// Typed characters: the hot letters in both cases, and a few of a file name.
constexpr char KEY_CHARACTERS[] = "cdrqhaCDRQHAx*.1";
constexpr uint8_t ACCENTED_E = 0x82;  // code page 850
constexpr const char* TYPED_NAMES[] = {"a.doc",   "b.rtf",  "*",     "new.rtf",
                                       "new.doc", "a.doc ", "c.doc", "c.rtf"};

// The fixtures a typed name can reach, written into the run directory before each run.
const std::string FIXTURE_DOC =
    hex("FF 04 21 03 FF 41 FF 04 20 03 FF 0D 0A 42 FF 07 40 6E 00 07 06 FF 7B 5C 7D");
const std::string FIXTURE_RTF = "{\\rtf1\\pc{\\header H \\chpgn}{\\b bold}\\par x\\'e9}";
// And two with bad content, whose conversions show error boxes: an unknown object and a cut
// one; a header too long to keep and a stray closing brace.
const std::string BAD_DOC = hex("41 FF 04 77 03 FF 42 FF 07 40");
const std::string BAD_RTF =
    "{\\rtf1{\\header " + std::string(90, 'h') + "}x}}" + std::string(3, 'y');

struct Run {
  std::vector<SimKey> keys;  // the alphabet of the script
  const uint8_t* script;
  size_t scriptLeft;
  std::vector<SimKey> held;  // pressed and not yet released, last pressed last
  bool inMainLoop;           // inside the main loop's nextEvent
  bool finished;             // back in the main loop with the script used up
  int windDown;
  bool exitHookActive;
  int exitStatus;
  jmp_buf exitJump;
  std::vector<uint8_t> mainScreen;
  std::string base;  // fixtures, the picker and its list file; the run directory inside
  bool trace;        // MENU_FUZZ_TRACE set: each event and the files left, on stderr
};
Run R;

bool anyWindowOpen() {
  for (const WindowSlot& slot : WindowSlots) {
    if (slot.savedImage) return true;
  }
  return false;
}

void checkMainLoopState() {
  if (anyWindowOpen()) failCheck("a window slot is still taken in the main loop", "");
  if (Menu.barShown || Menu.pullDownOpen) failCheck("the menu is still shown in the main loop", "");
  // Rows compared whole, and only a failing row pixel by pixel, to name the place.
  const std::vector<uint8_t> screen = simScreen();
  const size_t first = static_cast<size_t>(TITLE_BAR_ROWS) * SCREEN_WIDTH;
  const size_t end = static_cast<size_t>(KEY_BAR_TOP) * SCREEN_WIDTH;
  if (std::memcmp(screen.data() + first, R.mainScreen.data() + first, end - first) == 0) return;
  size_t i = first;
  while (screen[i] == R.mainScreen[i]) ++i;
  const std::string where =
      "x " + std::to_string(i % SCREEN_WIDTH) + " y " + std::to_string(i / SCREEN_WIDTH);
  failCheck("the main screen differs from the one before the command", where);
}

void tap(const SimKey& key) { simTap(key); }

void press(const SimKey& key) {
  simPress(key);
  R.held.push_back(key);
}

bool releaseLast() {
  if (R.held.empty()) return false;
  simRelease(R.held.back());
  R.held.pop_back();
  return true;
}

SimKey named(const char* name) {
  SimKey key{};
  if (!simKeyByName(name, &key)) failCheck("the simulated keyboard lacks a key", name);
  return key;
}

// One event of the script; false when the byte gave none (a release with nothing held).
bool scriptEvent(uint8_t b) {
  const size_t count = R.keys.size();
  if (b < 0xA0) {
    tap(R.keys[b % count]);
  } else if (b < 0xC0) {
    press(R.keys[(b - 0xA0) % count]);
  } else if (b < 0xD0) {
    return releaseLast();
  } else {
    for (const char* c = TYPED_NAMES[(b - 0xD0) % std::size(TYPED_NAMES)]; *c != '\0'; ++c) {
      tap(simKeyForChar(static_cast<uint8_t>(*c)));
    }
  }
  return true;
}

// Leads the program back to its main loop, one key at a time.
void windDownEvent() {
  if (R.inMainLoop && !Menu.barShown && !anyWindowOpen() && R.held.empty()) {
    // Back: a key the main loop ignores lets nextEvent return, and the run ends there.
    R.finished = true;
    tap(named("F5"));
    return;
  }
  // Held keys are let go first; they do not count as steps of the way back.
  if (releaseLast()) return;
  if (++R.windDown > MAX_WIND_DOWN) failCheck("the program does not return to its main loop", "");
  if (Menu.barShown) {
    press(named("Esc"));
  } else {
    tap(named("F9"));
  }
}

bool supplyInput() {
  if (R.finished) return false;
  while (R.scriptLeft > 0) {
    const uint8_t b = *R.script++;
    --R.scriptLeft;
    if (scriptEvent(b)) return true;
  }
  windDownEvent();
  return true;
}

void writeBytes(const std::string& path, const std::string& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) failCheck("cannot write a fixture", path);
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

// The run directory, emptied and given its fixtures; the picker's behaviour and list file.
void prepareFiles(uint8_t pickerMode, const std::string& list) {
  const std::filesystem::path dir = R.base + "/run";
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ignored)) {
    std::filesystem::remove_all(entry.path(), ignored);
  }
  writeBytes(R.base + "/run/a.doc", FIXTURE_DOC);
  writeBytes(R.base + "/run/b.rtf", FIXTURE_RTF);
  writeBytes(R.base + "/run/c.doc", BAD_DOC);
  writeBytes(R.base + "/run/c.rtf", BAD_RTF);
  writeBytes(R.base + "/list", list);
  std::filesystem::remove(R.base + "/pick-fails", ignored);
  std::filesystem::remove(R.base + "/pick-leaves-nothing", ignored);
  if (pickerMode % 4 == 1) writeBytes(R.base + "/pick-fails", "");
  if (pickerMode % 4 == 2) writeBytes(R.base + "/pick-leaves-nothing", "");
}

void prepareOnce() {
  // The console to /dev/null (a parse error's line goes there in the interactive mode too).
  if (std::freopen("/dev/null", "w", stdout) == nullptr) std::abort();
  char name[] = "/tmp/kalven-menu-fuzz-XXXXXX";
  if (mkdtemp(name) == nullptr) failCheck("cannot make a directory", name);
  R.base = name;
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(R.base, ignored);
  });
  std::filesystem::create_directory(R.base + "/run");
  std::filesystem::create_directory(R.base + "/bin");
  // The picker copies the list the input gives into the list file of the run directory.
  const std::string pick = R.base + "/bin/pick";
  std::string script = "#!/bin/sh\n";
  script += "[ -e '" + R.base + "/pick-fails' ] && exit 1\n";
  script += "[ -e '" + R.base + "/pick-leaves-nothing' ] && exit 0\n";
  script += "exec cp '" + R.base + "/list' 'c:\\file.lst'\n";
  writeBytes(pick, script);
  std::filesystem::permissions(pick, std::filesystem::perms::owner_all);
  const char* path = std::getenv("PATH");
  setenv("PATH", (R.base + "/bin:" + (path ? path : "/usr/bin:/bin")).c_str(), 1);
  if (chdir((R.base + "/run").c_str()) != 0) failCheck("cannot enter the run directory", "");
  R.trace = std::getenv("MENU_FUZZ_TRACE") != nullptr;
  for (const char* keyName : KEY_NAMES) R.keys.push_back(named(keyName));
  for (const char* c = KEY_CHARACTERS; *c != '\0'; ++c) {
    R.keys.push_back(simKeyForChar(static_cast<uint8_t>(*c)));
  }
  R.keys.push_back(simKeyForChar(ACCENTED_E));
}

}  // namespace

// std::exit of the program under test ends the run; any other exit (the fuzzer's own) is real.
extern "C" [[noreturn]] void __wrap_exit(int status) {
  if (R.exitHookActive) {
    R.exitHookActive = false;
    R.exitStatus = status;
    longjmp(R.exitJump, 1);
  }
  __real_exit(status);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool prepared = (prepareOnce(), true);
  (void)prepared;
  if (size < 2) return 0;
  const size_t listSize = std::min<size_t>(data[0], size - 2);
  prepareFiles(data[1], std::string(reinterpret_cast<const char*>(data + 2), listSize));

  resetProgramState();
  R.script = data + 2 + listSize;
  R.scriptLeft = size - 2 - listSize;
  R.held.clear();
  R.inMainLoop = false;
  R.finished = false;
  R.windDown = 0;
  simSetInputHook(supplyInput);
  simSetOutOfInput([] { failCheck("the program waits for input and none is left", ""); });

  // The interactive start, then its main loop step by step.
  checkPlatform();
  enterGraphicsScreen();
  drawTitleBar(TITLE_TEXT);
  drawKeyBar(MAIN_KEY_LABELS);
  R.mainScreen = simScreen();

  R.exitHookActive = true;
  if (setjmp(R.exitJump) == 0) {
    while (!R.finished) {
      R.inMainLoop = true;
      const MenuCode code = nextEvent(MENU_TITLE_COUNT);
      R.inMainLoop = false;
      if (R.trace) std::fprintf(stderr, "  event 0x%03X\n", code);
      dispatchMenuCode(code);
      checkMainLoopState();
    }
    R.exitHookActive = false;
  } else {
    // quitProgram: status 0, the palmtop back in text mode.
    if (R.exitStatus != 0) failCheck("the program ended with a status other than 0", "");
    if (simMode() != TEXT_MODE) failCheck("the program ended in graphics mode", "");
  }
  if (R.trace) {
    std::fprintf(stderr, "  %s; files:", R.finished ? "back in the main loop" : "quit");
    for (const auto& entry : std::filesystem::directory_iterator(R.base + "/run")) {
      std::fprintf(stderr, " %s", entry.path().filename().c_str());
    }
    std::fputc('\n', stderr);
  }
  simReset();
  for (WindowSlot& slot : WindowSlots) slot = WindowSlot{};
  return 0;
}
