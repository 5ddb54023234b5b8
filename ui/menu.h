// The menu bar and its pull-down menus: the compiled-in menu definition, the menu state, and
// the drawing operations the menu machine uses. All menu text is FONT_10X11, 10 pixels a
// character.
#pragma once
#include <array>
#include <cstdint>

constexpr int MENU_MAX_TITLES = 10;
constexpr int MENU_MAX_ITEMS = 10;
constexpr int MENU_TEXT_MAX = 80;

// The titles in bar order, each followed by at least one blank, '&' in front of each title's
// hot letter.
extern const char MENU_BAR_TEXT[];
// Per menu, its items up to the first empty (or null) entry, '&' in front of each hot letter.
extern const std::array<std::array<const char*, MENU_MAX_ITEMS>, MENU_MAX_TITLES> MENU_ITEM_TABLE;

struct MenuState {
  // Owned by the menu machine.
  uint8_t barShown;
  uint8_t currentMenu;  // 1 to the menu count
  uint8_t pullDownOpen;
  uint8_t itemCount;
  uint8_t currentItem;     // 1 to itemCount
  uint16_t pendingResult;  // 0, MENU_ACTIVE or an item's MenuCode
  // Written by the drawing operations.
  char titleText[MENU_TEXT_MAX + 1];       // MENU_BAR_TEXT without its '&' marks
  char titleHotKeys[MENU_MAX_TITLES + 1];  // upper case, bar order
  int16_t titleHotX[MENU_MAX_TITLES];      // x of each title's hot letter; 0 where no title
  char itemHotKeys[MENU_MAX_ITEMS + 1];    // upper case; entry i belongs to item i + 1
  int16_t pullDownLeft;
  int16_t pullDownRight;
};
extern MenuState Menu;

// Opens the bar window (0,9)-(633,28) in MENU_BAR_SLOT and draws the titles with their hot
// letters underlined. 0, or 1 when the window cannot be opened (nothing drawn).
[[nodiscard]] int drawMenuBar();
// Inverts the highlight box of title number menu (from 1) and sets pullDownLeft to its left
// edge; twice restores the title.
void toggleMenuTitle(uint8_t menu);
// Opens the pull-down of menu number menu (from 1) in PULL_DOWN_SLOT under pullDownLeft.
// The number of items, or -1 when the window cannot be opened (nothing drawn).
[[nodiscard]] int openPullDown(uint8_t menu);
// Inverts the band of item number item (from 1) of the open pull-down; twice restores it.
void invertMenuItem(uint8_t item);
