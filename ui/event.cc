#include "ui/event.h"

#include <cstdlib>

#include "ui/draw.h"
#include "ui/menu.h"
#include "ui/platform.h"
#include "ui/window.h"

uint8_t LastKeyScan;
uint8_t LastKeyChar;

namespace {

constexpr uint8_t SCAN_ENTER = 0x1C;
constexpr uint8_t SCAN_UP = 0x48;
constexpr uint8_t SCAN_LEFT = 0x4B;
constexpr uint8_t SCAN_RIGHT = 0x4D;
constexpr uint8_t SCAN_DOWN = 0x50;
// Characters above 'Z' are moved down by 0x20 before the hot letters are compared.
constexpr uint8_t LAST_CAPITAL = 0x5A;
constexpr uint8_t CASE_OFFSET = 0x20;
constexpr uint8_t LEAVE_GRAPHICS = 0x60;

void waitWhilePortReads(uint8_t code) {
  while (readKeyboardPort() == code) {
  }
}

// Opens the bar with the first title highlighted; a bar that cannot be opened leaves the
// machine closed.
void openBar() {
  if (drawMenuBar() != 0) return;
  Menu.pendingResult = MENU_ACTIVE;
  toggleMenuTitle(1);
  Menu.barShown = 1;
  Menu.currentMenu = 1;
}

void closeBar() {
  closeWindow(MENU_BAR_SLOT);
  Menu.barShown = 0;
}

void closePullDown() {
  closeWindow(PULL_DOWN_SLOT);
  Menu.pullDownOpen = 0;
}

// Opens the current menu's pull-down with its first item highlighted. False when the window
// cannot be opened: then no pull-down is open and the key is ignored.
bool showPullDown() {
  const int items = openPullDown(Menu.currentMenu);
  if (items < 0) {
    Menu.pullDownOpen = 0;
    return false;
  }
  Menu.itemCount = static_cast<uint8_t>(items);
  Menu.currentItem = 1;
  if (Menu.itemCount != 0) invertMenuItem(1);
  Menu.pullDownOpen = 1;
  return true;
}

uint8_t menuCode(uint8_t menu, uint8_t item) { return static_cast<uint8_t>(16 * menu + item); }

void choose(uint8_t item) {
  Menu.pendingResult = menuCode(Menu.currentMenu, item);
  closePullDown();
  closeBar();
}

uint8_t wrapped(int value, int count) {
  if (value > count) return 1;
  if (value < 1) return static_cast<uint8_t>(count);
  return static_cast<uint8_t>(value);
}

}  // namespace

uint16_t readKey() {
  const uint16_t key = kbdReadKey();
  reapplyDrawState();
  LastKeyChar = static_cast<uint8_t>(key & 0xFF);
  LastKeyScan = static_cast<uint8_t>(key >> 8);
  return key;
}

uint16_t menuStep(uint16_t menuCount) {
  if (Menu.pendingResult != MENU_ACTIVE || !Menu.barShown) Menu.pendingResult = 0;

  // The raw tests look at the key itself, so a held key is seen again; each waits for the port
  // to change so that one press acts once.
  if (readKeyboardPort() == RAW_MENU_KEY && !Menu.barShown) {
    openBar();
    waitWhilePortReads(RAW_MENU_KEY);
  }
  if (readKeyboardPort() == RAW_ALT_KEY) {
    if (!Menu.barShown) {
      openBar();
      waitWhilePortReads(RAW_ALT_KEY);
    } else if (!Menu.pullDownOpen) {
      Menu.pendingResult = 0;
      closeBar();
      waitWhilePortReads(RAW_ALT_KEY);
    }
  }
  if (readKeyboardPort() == RAW_ESC_KEY) {
    if (!Menu.barShown) quitProgram(0);
    if (Menu.pullDownOpen) {
      closePullDown();
    } else {
      closeBar();
    }
    waitWhilePortReads(RAW_ESC_KEY);
  }
  if (!Menu.barShown) return Menu.pendingResult;

  readKey();
  if (LastKeyChar > LAST_CAPITAL) LastKeyChar = static_cast<uint8_t>(LastKeyChar - CASE_OFFSET);

  // A title hot letter moves to its title and goes on as Down.
  if (!Menu.pullDownOpen && LastKeyChar != 0) {
    for (int i = 0; i < MENU_MAX_TITLES && Menu.titleHotKeys[i] != '\0'; ++i) {
      if (static_cast<uint8_t>(Menu.titleHotKeys[i]) != LastKeyChar) continue;
      toggleMenuTitle(Menu.currentMenu);
      Menu.currentMenu = static_cast<uint8_t>(i + 1);
      LastKeyScan = SCAN_DOWN;
      LastKeyChar = 0;
      toggleMenuTitle(Menu.currentMenu);
      break;
    }
  }

  if (LastKeyScan == SCAN_RIGHT || LastKeyScan == SCAN_LEFT) {
    const int step = LastKeyScan == SCAN_RIGHT ? 1 : -1;
    LastKeyScan = 0;
    // The pull-down is replaced by the neighbour's: pullDownOpen stays set meanwhile.
    if (Menu.pullDownOpen) closeWindow(PULL_DOWN_SLOT);
    toggleMenuTitle(Menu.currentMenu);
    Menu.currentMenu = wrapped(Menu.currentMenu + step, menuCount);
    toggleMenuTitle(Menu.currentMenu);
    if (Menu.pullDownOpen) showPullDown();
  }

  if (!Menu.pullDownOpen) {
    if (LastKeyScan == SCAN_DOWN) {
      LastKeyScan = 0;
      // A menu without items is chosen at once.
      if (showPullDown() && Menu.itemCount == 0) choose(1);
    } else if (LastKeyScan == SCAN_ENTER) {
      LastKeyScan = 0;
      showPullDown();
    }
  }
  if (Menu.pullDownOpen) {
    // An item hot letter highlights its item and goes on as Enter.
    if (LastKeyChar != 0) {
      for (int i = 0; i < MENU_MAX_ITEMS && Menu.itemHotKeys[i] != '\0'; ++i) {
        if (static_cast<uint8_t>(Menu.itemHotKeys[i]) != LastKeyChar) continue;
        invertMenuItem(Menu.currentItem);
        Menu.currentItem = static_cast<uint8_t>(i + 1);
        invertMenuItem(Menu.currentItem);
        LastKeyScan = SCAN_ENTER;
        LastKeyChar = 0;
        break;
      }
    }
    if (LastKeyScan == SCAN_DOWN) {
      LastKeyScan = 0;
      if (Menu.itemCount != 0) {
        invertMenuItem(Menu.currentItem);
        Menu.currentItem = wrapped(Menu.currentItem + 1, Menu.itemCount);
        invertMenuItem(Menu.currentItem);
      }
    }
    if (LastKeyScan == SCAN_UP) {
      LastKeyScan = 0;
      if (Menu.itemCount != 0) {
        invertMenuItem(Menu.currentItem);
        Menu.currentItem = wrapped(Menu.currentItem - 1, Menu.itemCount);
        invertMenuItem(Menu.currentItem);
      }
    }
    if (LastKeyScan == SCAN_ENTER) {
      LastKeyScan = 0;
      choose(Menu.currentItem);
    }
  }
  return Menu.pendingResult;
}

MenuCode nextEvent(uint16_t menuCount) {
  for (;;) {
    const uint16_t r = menuStep(menuCount);
    if (r == 0 && keyPending()) {
      const uint16_t key = readKey();
      // A key word of 0 (Alt or the menu key on their own) is no event.
      if (key != 0) return static_cast<MenuCode>(0x100 + LastKeyScan);
    }
    if (r != 0 && r != MENU_ACTIVE) return r;
  }
}

void quitProgram(uint16_t exitStatus) {
  palmService61(LEAVE_GRAPHICS);
  setTextMode();
  std::exit(exitStatus);
}
