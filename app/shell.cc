#include "app/shell.h"

#include <array>

#include "app/boxes.h"
#include "app/convert_dialogs.h"
#include "app/entry.h"
#include "ui/bars.h"
#include "ui/draw.h"

namespace {

void quitClean() { quitProgram(EXIT_CLEAN); }

struct Command {
  MenuCode code;
  void (*run)();
};
//  code    source                          command
constexpr std::array<Command, 9> COMMANDS = {{
    {0x011, runDocToRtfDialog},  // menu Convert, "&DOC to RTF"
    {0x012, runRtfToDocDialog},  // menu Convert, "&RTF to DOC"
    {0x021, quitClean},          // menu Quit
    {0x031, showHelp},           // menu Help, "&Help   F1"
    {0x032, showAbout},          // menu Help, "&About"
    {0x13B, showHelp},           // F1
    {0x13C, runDocToRtfDialog},  // F2
    {0x13D, runRtfToDocDialog},  // F3
    {0x142, quitClean},          // F8
}};

constexpr bool codesAreUnique() {
  for (size_t i = 0; i < COMMANDS.size(); ++i) {
    for (size_t j = i + 1; j < COMMANDS.size(); ++j) {
      if (COMMANDS[i].code == COMMANDS[j].code) return false;
    }
  }
  return true;
}
static_assert(codesAreUnique());

}  // namespace

void runInteractive() {
  checkPlatform();
  enterGraphicsScreen();
  drawTitleBar(TITLE_TEXT);
  drawKeyBar(MAIN_KEY_LABELS);
  for (;;) dispatchMenuCode(nextEvent(MENU_TITLE_COUNT));
}

void dispatchMenuCode(MenuCode code) {
  for (const Command& c : COMMANDS) {
    if (c.code == code) {
      c.run();
      return;
    }
  }
}
