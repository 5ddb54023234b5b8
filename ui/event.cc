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

// A key as the menu stages hand it on, its character upper-cased for the hot letters. A stage
// that acts on the key consumes its scan code (0) and leaves the character, which the hot
// letters of a pull-down the stage opened still see; a hot letter goes on as the key it
// stands for.
struct MenuKey {
  uint8_t scan;
  uint8_t character;
};

MenuKey consumed(MenuKey key) { return {0, key.character}; }

// The raw tests look at the key itself, so a held key is seen again; each waits for the port
// to change so that one press acts once.
void testMenuKeyPort() {
  if (readKeyboardPort() == RAW_MENU_KEY && !Menu.barShown) {
    openBar();
    waitWhilePortReads(RAW_MENU_KEY);
  }
}

// Alt opens a closed bar and closes a bar without a pull-down; over a pull-down it does nothing
// and does not wait.
void testAltPort() {
  if (readKeyboardPort() != RAW_ALT_KEY) return;
  if (!Menu.barShown) {
    openBar();
  } else if (!Menu.pullDownOpen) {
    Menu.pendingResult = 0;
    closeBar();
  } else {
    return;
  }
  waitWhilePortReads(RAW_ALT_KEY);
}

// Esc with no menu shown ends the program; otherwise it closes the pull-down, or else the bar.
void testEscPort() {
  if (readKeyboardPort() != RAW_ESC_KEY) return;
  if (!Menu.barShown) quitProgram(0);
  if (Menu.pullDownOpen) {
    closePullDown();
  } else {
    closeBar();
  }
  waitWhilePortReads(RAW_ESC_KEY);
}

// Waits for the key the shown bar acts on.
MenuKey readMenuKey() {
  const uint16_t word = readKey();
  const auto scan = static_cast<uint8_t>(word >> 8);
  auto character = static_cast<uint8_t>(word & 0xFF);
  if (character > LAST_CAPITAL) character = static_cast<uint8_t>(character - CASE_OFFSET);
  return {scan, character};
}

// A title hot letter makes its title current and goes on as Down.
MenuKey takeTitleHotLetter(MenuKey key) {
  if (key.character == 0) return key;
  for (int i = 0; i < MENU_MAX_TITLES && Menu.titleHotKeys[i] != '\0'; ++i) {
    if (static_cast<uint8_t>(Menu.titleHotKeys[i]) != key.character) continue;
    toggleMenuTitle(Menu.currentMenu);
    Menu.currentMenu = static_cast<uint8_t>(i + 1);
    toggleMenuTitle(Menu.currentMenu);
    return {SCAN_DOWN, 0};
  }
  return key;
}

// Right and Left make the neighbouring title current, wrapping. An open pull-down is replaced
// by the neighbour's: pullDownOpen stays set meanwhile.
MenuKey moveAlongBar(MenuKey key, uint16_t menuCount) {
  if (key.scan != SCAN_RIGHT && key.scan != SCAN_LEFT) return key;
  const int step = key.scan == SCAN_RIGHT ? 1 : -1;
  if (Menu.pullDownOpen) closeWindow(PULL_DOWN_SLOT);
  toggleMenuTitle(Menu.currentMenu);
  Menu.currentMenu = wrapped(Menu.currentMenu + step, menuCount);
  toggleMenuTitle(Menu.currentMenu);
  if (Menu.pullDownOpen) showPullDown();
  return consumed(key);
}

// With no pull-down open, Down and Enter open the current title's pull-down. Down chooses a
// menu without items at once; Enter leaves its empty pull-down open.
MenuKey openFromBar(MenuKey key) {
  if (key.scan == SCAN_DOWN) {
    if (showPullDown() && Menu.itemCount == 0) choose(1);
  } else if (key.scan == SCAN_ENTER) {
    showPullDown();
  } else {
    return key;
  }
  return consumed(key);
}

// An item hot letter makes its item current and goes on as Enter.
MenuKey takeItemHotLetter(MenuKey key) {
  if (key.character == 0) return key;
  for (int i = 0; i < MENU_MAX_ITEMS && Menu.itemHotKeys[i] != '\0'; ++i) {
    if (static_cast<uint8_t>(Menu.itemHotKeys[i]) != key.character) continue;
    invertMenuItem(Menu.currentItem);
    Menu.currentItem = static_cast<uint8_t>(i + 1);
    invertMenuItem(Menu.currentItem);
    return {SCAN_ENTER, 0};
  }
  return key;
}

void stepItem(int step) {
  if (Menu.itemCount == 0) return;
  invertMenuItem(Menu.currentItem);
  Menu.currentItem = wrapped(Menu.currentItem + step, Menu.itemCount);
  invertMenuItem(Menu.currentItem);
}

// In an open pull-down Down and Up move through the items, wrapping, and Enter chooses the
// current one.
void actInPullDown(MenuKey key) {
  key = takeItemHotLetter(key);
  if (key.scan == SCAN_DOWN) {
    stepItem(1);
  } else if (key.scan == SCAN_UP) {
    stepItem(-1);
  } else if (key.scan == SCAN_ENTER) {
    choose(Menu.currentItem);
  }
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
  testMenuKeyPort();
  testAltPort();
  testEscPort();
  if (!Menu.barShown) return Menu.pendingResult;

  MenuKey key = readMenuKey();
  if (!Menu.pullDownOpen) key = takeTitleHotLetter(key);
  key = moveAlongBar(key, menuCount);
  if (!Menu.pullDownOpen) key = openFromBar(key);
  if (Menu.pullDownOpen) actInPullDown(key);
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
  leaveGraphicsScreen();
  std::exit(exitStatus);
}
