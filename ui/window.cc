#include "ui/window.h"

#include <cassert>
#include <cstring>
#include <new>

#include "ui/draw.h"

std::array<WindowSlot, WINDOW_SLOTS> WindowSlots;
int WindowAllocationFailures;

namespace {

// The shadow: 6 pixels on the right from 4 rows down, 4 rows below from 5 pixels in.
constexpr int16_t SHADOW_WIDTH = 6;
constexpr int16_t SHADOW_HEIGHT = 4;
constexpr int16_t SHADOW_RIGHT_DROP = 4;
constexpr int16_t SHADOW_BOTTOM_INSET = 5;
// The saved rectangle reaches two rows below the shadow.
constexpr int16_t SAVED_EXTRA_BOTTOM = 6;
constexpr int HEAVY_OUTLINES = 13;

int16_t at(int value) { return static_cast<int16_t>(value); }

std::unique_ptr<uint8_t[]> allocateBackground(uint16_t size) {
  if (WindowAllocationFailures > 0) {
    --WindowAllocationFailures;
    return nullptr;
  }
  return std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[size]);
}

}  // namespace

int openWindow(uint8_t slot, uint8_t style, int16_t left, int16_t top, int16_t right,
               int16_t bottom, const char* title) {
  assert(slot < WINDOW_SLOTS);
  const int16_t savedRight = at(right + SHADOW_WIDTH);
  const int16_t savedBottom = at(bottom + SAVED_EXTRA_BOTTOM);
  std::unique_ptr<uint8_t[]> buffer =
      allocateBackground(imageBufferSize(left, top, savedRight, savedBottom));
  if (!buffer) return 1;
  getImage(left, top, savedRight, savedBottom, buffer.get());
  drawWindowFrame(style, left, top, right, bottom, title);
  WindowSlot& s = WindowSlots[slot];
  s.savedImage = std::move(buffer);
  s.left = left;
  s.top = top;
  return 0;
}

void closeWindow(uint8_t slot) {
  assert(slot < WINDOW_SLOTS);
  WindowSlot& s = WindowSlots[slot];
  if (!s.savedImage) return;
  putImage(s.left, s.top, 0, s.savedImage.get());
  s.savedImage.reset();
}

void drawWindowFrame(uint8_t style, int16_t left, int16_t top, int16_t right, int16_t bottom,
                     const char* title) {
  setFillPattern(SHADOW_PATTERN);
  setRule(RULE_NORMAL);
  setColor(0);
  setLineStyle(LINE_SOLID);

  // Shadow strips: cleared, then patterned unless the style is heavy.
  const int16_t rightStrip[4] = {at(right + 1), at(top + SHADOW_RIGHT_DROP),
                                 at(right + SHADOW_WIDTH), at(bottom + SHADOW_HEIGHT)};
  const int16_t bottomStrip[4] = {at(left + SHADOW_BOTTOM_INSET), at(bottom + 1),
                                  at(right + SHADOW_WIDTH), at(bottom + SHADOW_HEIGHT)};
  drawBox(rightStrip[0], rightStrip[1], rightStrip[2], rightStrip[3], RECT_SOLID);
  drawBox(bottomStrip[0], bottomStrip[1], bottomStrip[2], bottomStrip[3], RECT_SOLID);
  if (style != STYLE_HEAVY) {
    setColor(1);
    drawBox(rightStrip[0], rightStrip[1], rightStrip[2], rightStrip[3], RECT_PATTERN);
    drawBox(bottomStrip[0], bottomStrip[1], bottomStrip[2], bottomStrip[3], RECT_PATTERN);
  }

  setColor(0);
  drawBox(left, top, right, bottom, RECT_SOLID);
  setColor(1);
  drawBox(left, top, right, bottom, RECT_OUTLINE);
  if (style == STYLE_DOUBLE) {
    drawBox(at(left + 1), at(top + 1), at(right - 1), at(bottom - 1), RECT_OUTLINE);
  } else if (style == STYLE_HEAVY) {
    for (int i = 1; i < HEAVY_OUTLINES; ++i) {
      drawBox(at(left + i), at(top + i), at(right - i), at(bottom - i), RECT_OUTLINE);
    }
  }

  if (title == nullptr) return;
  // Centred by character count: x = left + (w/2) * ((right - left) div w - length), the
  // division truncating toward zero, so a long title starts left of the window.
  const int length = static_cast<int>(std::strlen(title));
  const int width = right - left;
  if (style == STYLE_SINGLE) {
    const int n = width / 8 - length;
    selectFont(FONT_8X8);
    drawText(at(left + 4 * n), at(top + 2), title);
    invertBox(at(left + 1), at(top + 1), at(right - 1), at(top + 10));
  } else if (style == STYLE_DOUBLE || style == STYLE_HEAVY) {
    const int n = width / 10 - length;
    selectFont(FONT_10X11);
    // Heavy: the band of the border turns to colour 0 for the text and back afterwards, which
    // leaves the letters in colour 0 on the border.
    if (style == STYLE_HEAVY) invertBox(at(left + 2), at(top + 2), at(right - 2), at(top + 12));
    drawText(at(left + 5 * n), at(top + 2), title);
    invertBox(at(left + 2), at(top + 2), at(right - 2), at(top + 12));
  }
  selectFont(FONT_10X11);
}
