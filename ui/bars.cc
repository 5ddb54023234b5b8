#include "ui/bars.h"

#include <array>
#include <cstdint>

#include "ui/draw.h"

namespace {

constexpr int16_t TITLE_BAR_RIGHT = 639;
constexpr int16_t TITLE_BAR_BOTTOM = 9;
constexpr int16_t TITLE_TEXT_Y = 1;

// Left edges of the key boxes F1..F10: 60 pixels apart, 64 between the groups F1-F4, F5-F8
// and F9-F10.
constexpr std::array<int16_t, 10> KEY_BOX_LEFT = {31, 91, 151, 211, 275, 335, 395, 455, 519, 579};
constexpr int16_t KEY_BOX_WIDTH = 58;
constexpr int16_t KEY_BOX_TOP = 190;
constexpr int16_t KEY_BOX_BOTTOM = 199;
// Label character k occupies the cell x 39 + 8k to 46 + 8k.
constexpr int16_t KEY_LABEL_X = 39;
constexpr int16_t KEY_LABEL_Y = 191;

}  // namespace

void drawTitleBar(const char* text) {
  setRule(RULE_TEXT_CELLS);
  setColor(1);
  selectFont(FONT_8X8);
  drawText(0, TITLE_TEXT_Y, text);
  invertBox(0, 0, TITLE_BAR_RIGHT, TITLE_BAR_BOTTOM);
  setRule(RULE_NORMAL);
  drawBox(0, 0, TITLE_BAR_RIGHT, TITLE_BAR_BOTTOM, RECT_OUTLINE);
  selectFont(FONT_10X11);
}

void drawKeyBar(const char* labels) {
  selectFont(FONT_8X8);
  setColor(1);
  setRule(RULE_NORMAL);
  for (int16_t left : KEY_BOX_LEFT) {
    drawBox(left, KEY_BOX_TOP, static_cast<int16_t>(left + KEY_BOX_WIDTH - 1), KEY_BOX_BOTTOM,
            RECT_SOLID);
  }
  // Glyph pixels turn to colour 0 inside the boxes; the rule stays exclusive-or afterwards.
  setRule(RULE_XOR);
  drawText(KEY_LABEL_X, KEY_LABEL_Y, labels);
  selectFont(FONT_10X11);
}
