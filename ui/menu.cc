/*
 * Draws a menu bar and its pull-downs from two constant tables, each step leaving its geometry in
 * Menu for the next. drawMenuBar strips the marks into titleText, which toggleMenuTitle walks to
 * find a title's box and set pullDownLeft. openPullDown starts from that edge, may shift it, and
 * records the right edge; invertMenuItem uses both. The calls go in that order, and toggling a
 * title while its pull-down is open resets the left edge.
 */
#include "ui/menu.h"

#include <cassert>
#include <cstring>

#include "ui/draw.h"
#include "ui/platform.h"
#include "ui/window.h"

MenuState Menu;

// The closing blank is required: the check below rejects a last title that runs into the
// terminator.
constexpr char MENU_BAR_TEXT[] = "&Convert  &Quit  &Help ";

//                      items of each menu, in order
constexpr std::array<std::array<const char*, MENU_MAX_ITEMS>, MENU_MAX_TITLES> MENU_ITEM_TABLE = {{
    {"&DOC to RTF", "&RTF to DOC", ""},  // Convert
    {""},                                // Quit
    {"&Help   F1", "&About", ""},        // Help
}};

namespace {

// Every title is followed by a blank and holds one '&'; at most 10 titles, and without the
// marks the text fits titleText.
constexpr bool barTextIsWellFormed(const char* text) {
  int marks = 0;
  int shown = 0;
  int titles = 0;
  bool inTitle = false;
  bool titleMarked = false;
  for (int i = 0; text[i] != '\0'; ++i) {
    if (i >= MENU_TEXT_MAX + 1) return false;
    const char c = text[i];
    if (c == ' ') {
      if (inTitle && !titleMarked) return false;
      inTitle = false;
    } else if (!inTitle) {
      inTitle = true;
      titleMarked = false;
      ++titles;
    }
    if (c == '&') {
      if (titleMarked || text[i + 1] == '\0' || text[i + 1] == ' ') return false;
      titleMarked = true;
      ++marks;
    } else {
      ++shown;
    }
  }
  return !inTitle && marks == titles && titles <= MENU_MAX_TITLES && shown <= MENU_TEXT_MAX;
}
static_assert(barTextIsWellFormed(MENU_BAR_TEXT));

// Table entries left out of the initialiser are null, so a list can end in null as well.
constexpr bool isEmptyItem(const char* item) { return item == nullptr || item[0] == '\0'; }

constexpr bool itemsAreWellFormed() {
  for (const auto& items : MENU_ITEM_TABLE) {
    for (const char* item : items) {
      if (isEmptyItem(item)) break;
      int marks = 0;
      int length = 0;
      for (; item[length] != '\0'; ++length) {
        if (item[length] == '&') {
          if (item[length + 1] == '\0') return false;
          ++marks;
        }
      }
      // The length counts the mark, so at most 78 characters are shown, which fits the 80-byte
      // buffer in openPullDown with its terminator.
      if (marks != 1 || length >= MENU_TEXT_MAX) return false;
    }
  }
  return true;
}
static_assert(itemsAreWellFormed());

constexpr int16_t BAR_LEFT = 0;
constexpr int16_t BAR_TOP = 9;
// A window's shadow and saved area reach 6 pixels further right: 633 + 6 = 639, the last screen
// column.
constexpr int16_t BAR_RIGHT = 633;
constexpr int16_t BAR_BOTTOM = 28;
constexpr int16_t BAR_TEXT_X = 10;
constexpr int16_t BAR_TEXT_Y = 14;
constexpr int16_t BAR_UNDERLINE_Y = 24;
constexpr int16_t TITLE_BOX_TOP = 10;
constexpr int16_t TITLE_BOX_BOTTOM = 27;
constexpr int16_t CELL = 10;

constexpr int16_t PULL_DOWN_TOP = 28;
constexpr int16_t PULL_DOWN_LIMIT = 632;
constexpr int16_t ITEM_PITCH = 16;
constexpr int16_t ITEM_TEXT_INSET = 20;
constexpr int16_t ITEM_TEXT_TOP = 32;
constexpr int16_t ITEM_BAND_TOP = 29;
constexpr int16_t ITEM_BAND_BOTTOM = 44;

int16_t at(int value) { return static_cast<int16_t>(value); }

char upperCase(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

void upperCaseAll(char* text) {
  for (; *text != '\0'; ++text) *text = upperCase(*text);
}

}  // namespace

int drawMenuBar() {
  if (openWindow(MENU_BAR_SLOT, STYLE_SINGLE, BAR_LEFT, BAR_TOP, BAR_RIGHT, BAR_BOTTOM, nullptr) !=
      0) {
    return 1;
  }
  selectFont(FONT_10X11);

  // The layout is built afresh each time the bar opens.
  int shown = 0;
  int titles = 0;
  std::memset(Menu.titleText, 0, sizeof(Menu.titleText));
  std::memset(Menu.titleHotKeys, 0, sizeof(Menu.titleHotKeys));
  // Zero marks an unused entry; a real title has 10 or more, so the underline loop can skip on it.
  std::memset(Menu.titleHotX, 0, sizeof(Menu.titleHotX));
  for (int i = 0; i < MENU_TEXT_MAX + 1 && MENU_BAR_TEXT[i] != '\0'; ++i) {
    const char c = MENU_BAR_TEXT[i];
    if (c == '&') {
      if (titles < MENU_MAX_TITLES) {
        Menu.titleHotKeys[titles] = MENU_BAR_TEXT[i + 1];
        // Blanks count as shown characters too: Quit follows nine characters, giving 10 + 10 * 9 =
        // 100.
        Menu.titleHotX[titles] = at(BAR_TEXT_X + CELL * shown);
        ++titles;
      }
    } else if (shown < MENU_TEXT_MAX) {
      Menu.titleText[shown++] = c;
    }
  }
  upperCaseAll(Menu.titleHotKeys);

  drawText(BAR_TEXT_X, BAR_TEXT_Y, Menu.titleText);
  for (int16_t x : Menu.titleHotX) {
    if (x <= 0) continue;
    moveTo(x, BAR_UNDERLINE_Y);
    gfxLine(at(x + CELL), BAR_UNDERLINE_Y);
  }
  return 0;
}

void toggleMenuTitle(uint8_t menu) {
  // Title k runs from its first character to the blank after it.
  const char* text = Menu.titleText;
  int start = 0;
  int end = 0;
  for (int k = 1; k <= menu; ++k) {
    while (text[end] == ' ') ++end;
    start = end;
    while (text[end] != ' ' && text[end] != '\0') ++end;
  }
  // For Quit, start is 9 and end 13, so the box spans 91 to 148. Two blanks between titles keep
  // neighbouring boxes apart (88 and 91); with one they would overlap.
  invertBox(at(CELL * start + 1), TITLE_BOX_TOP, at(CELL * end + 18), TITLE_BOX_BOTTOM);
  Menu.pullDownLeft = at(CELL * start + 1);
}

int openPullDown(uint8_t menu) {
  assert(menu >= 1 && menu <= MENU_MAX_TITLES);
  const auto& items = MENU_ITEM_TABLE[menu - 1];
  int count = 0;
  int longest = 0;
  while (count < MENU_MAX_ITEMS && !isEmptyItem(items[count])) {
    const int length = static_cast<int>(std::strlen(items[count]));
    if (length > longest) longest = length;
    ++count;
  }
  // longest includes the mark, which leaves 20 pixels on both sides of the widest item: 11
  // characters give 140, of which 100 are text.
  const int width = CELL * (longest + 3);
  if (Menu.pullDownLeft + width > PULL_DOWN_LIMIT) Menu.pullDownLeft = at(PULL_DOWN_LIMIT - width);
  // The first title's box starts at 1; its pull-down starts at the screen's edge.
  if (Menu.pullDownLeft == 1) Menu.pullDownLeft = 0;
  const int16_t left = Menu.pullDownLeft;
  if (openWindow(PULL_DOWN_SLOT, STYLE_SINGLE, left, PULL_DOWN_TOP, at(left + width),
                 at(ITEM_BAND_TOP + ITEM_PITCH * count), nullptr) != 0) {
    // pullDownLeft may have moved by now, while itemHotKeys and pullDownRight still hold their
    // earlier values.
    return -1;
  }

  std::memset(Menu.itemHotKeys, 0, sizeof(Menu.itemHotKeys));
  for (int i = 0; i < count; ++i) {
    const char* item = items[i];
    char shownText[MENU_TEXT_MAX] = {};
    int shown = 0;
    int mark = 0;
    for (int j = 0; item[j] != '\0' && shown < MENU_TEXT_MAX - 1; ++j) {
      if (item[j] == '&') {
        // With a single mark, its index equals the number of characters shown before it, so it
        // serves as the hot letter's cell.
        mark = j;
        Menu.itemHotKeys[i] = item[j + 1];
      } else {
        shownText[shown++] = item[j];
      }
    }
    upperCaseAll(Menu.itemHotKeys);
    const int16_t tx = at(left + ITEM_TEXT_INSET);
    const int16_t ty = at(ITEM_TEXT_TOP + ITEM_PITCH * i);
    drawText(tx, ty, shownText);
    moveTo(at(tx + CELL * mark), at(ty + CELL));
    gfxLine(at(tx + CELL * mark + CELL), at(ty + CELL));
  }
  Menu.pullDownRight = at(left + width);
  return count;
}

void invertMenuItem(uint8_t item) {
  // Item 2 covers rows 45 to 60. Bands are as high as the pitch, so they meet without overlapping,
  // and stay one pixel inside the frame.
  const int offset = ITEM_PITCH * (item - 1);
  invertBox(at(Menu.pullDownLeft + 1), at(ITEM_BAND_TOP + offset), at(Menu.pullDownRight - 1),
            at(ITEM_BAND_BOTTOM + offset));
}
