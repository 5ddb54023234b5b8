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

enum WindowStyle : uint8_t { STYLE_SINGLE = 0, STYLE_DOUBLE = 1, STYLE_HEAVY = 2 };

struct WindowSlot {
  std::unique_ptr<uint8_t[]> savedImage;  // empty while the slot is free
  int16_t left;
  int16_t top;
};
extern std::array<WindowSlot, WINDOW_SLOTS> WindowSlots;

// 0 when the window is open; 1 when there is no memory for its background (nothing drawn).
// title may be null for a window without a title.
[[nodiscard]] int openWindow(uint8_t slot, uint8_t style, int16_t left, int16_t top, int16_t right,
                             int16_t bottom, const char* title);
void closeWindow(uint8_t slot);
void drawWindowFrame(uint8_t style, int16_t left, int16_t top, int16_t right, int16_t bottom,
                     const char* title);
