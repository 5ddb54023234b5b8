// Framed, shadowed windows in numbered slots, each saving the screen under it when it opens and
// putting it back when it closes.
#pragma once
#include <array>
#include <cstdint>
#include <memory>

constexpr int WINDOW_SLOTS = 12;
constexpr uint8_t APP_WINDOW_SLOT = 1;
constexpr uint8_t PULL_DOWN_SLOT = 10;
constexpr uint8_t MENU_BAR_SLOT = 11;

// Single: one outline, patterned shadow, FONT_8X8 title in an inverted band of 10 rows.
// Double: two outlines, patterned shadow, FONT_10X11 title in an inverted band of 11 rows.
// Heavy: 13 outlines, the shadow area cleared, FONT_10X11 title in colour 0 on the border.
// Any other value: one outline, patterned shadow, no title.
enum WindowStyle : uint8_t { STYLE_SINGLE = 0, STYLE_DOUBLE = 1, STYLE_HEAVY = 2 };

struct WindowSlot {
  std::unique_ptr<uint8_t[]> savedImage;  // empty while the slot is free
  int16_t left;
  int16_t top;
};
extern std::array<WindowSlot, WINDOW_SLOTS> WindowSlots;

// For tests: the next this many background buffers cannot be allocated, as when memory is out.
extern int WindowAllocationFailures;

// Saves (left,top)-(right+6,bottom+6), the window with its shadow, and draws the frame.
// 0 when the window is open; 1 when there is no memory for its background: nothing is drawn
// and the slot is unchanged. title may be null for a window without a title.
[[nodiscard]] int openWindow(uint8_t slot, uint8_t style, int16_t left, int16_t top, int16_t right,
                             int16_t bottom, const char* title);
// Puts the saved background back and frees the slot; a free slot is left alone.
void closeWindow(uint8_t slot);
// Leaves colour 1, RULE_NORMAL, the solid line style and SHADOW_PATTERN; FONT_10X11 when there
// is a title, the font unchanged otherwise.
void drawWindowFrame(uint8_t style, int16_t left, int16_t top, int16_t right, int16_t bottom,
                     const char* title);
