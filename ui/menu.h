// The menu bar and its pull-down menus: the compiled-in menu definition, the menu state, and
// the drawing operations the menu machine uses.
#pragma once
#include <array>
#include <cstdint>

constexpr int MENU_MAX_TITLES = 10;
constexpr int MENU_MAX_ITEMS = 10;

extern const char MENU_BAR_TEXT[];
extern const std::array<std::array<const char*, MENU_MAX_ITEMS>, MENU_MAX_TITLES> MENU_ITEM_TABLE;

struct MenuState {
  uint8_t barShown;
  uint8_t currentMenu;
  uint8_t pullDownOpen;
  uint8_t itemCount;
  uint8_t currentItem;
  uint16_t pendingResult;
  char titleText[81];
  char titleHotKeys[MENU_MAX_TITLES + 1];
  int16_t titleHotX[MENU_MAX_TITLES];
  char itemHotKeys[MENU_MAX_ITEMS + 1];
  int16_t pullDownLeft;
  int16_t pullDownRight;
};
extern MenuState Menu;

// 0, or 1 when the bar window cannot be opened (nothing drawn).
[[nodiscard]] int drawMenuBar();
void toggleMenuTitle(uint8_t menu);
// The number of items, or -1 when the window cannot be opened.
[[nodiscard]] int openPullDown(uint8_t menu);
void invertMenuItem(uint8_t item);
