// Screen set-up and drawing primitives over the platform: the one record of the drawing state
// last sent to the graphics services, and the boxes, inversions, texts and saved images that
// every other part of the toolkit draws with.
#pragma once
#include <cstdint>

constexpr uint8_t GRAPHICS_MODE = 6;
constexpr uint8_t TEXT_MODE = 3;
constexpr int16_t SCREEN_WIDTH = 640;
constexpr int16_t SCREEN_HEIGHT = 200;

// Cell width in pixels in the high byte, cell height in the low byte.
using FontCode = uint16_t;
constexpr FontCode FONT_8X8 = 0x0808;
constexpr FontCode FONT_10X11 = 0x0A0B;

enum RectKind : uint8_t { RECT_OUTLINE = 0, RECT_SOLID = 1, RECT_PATTERN = 2 };

// Replace rules: ordinary, exclusive-or (every inversion), and text that fills its whole cells.
constexpr uint16_t RULE_NORMAL = 0;
constexpr uint16_t RULE_XOR = 3;
constexpr uint16_t RULE_TEXT_CELLS = 8;

constexpr uint16_t LINE_SOLID = 0xFFFF;
constexpr uint16_t LINE_DOTTED = 0x5555;

// What was last sent to the graphics services. Every change is recorded here before it is sent.
struct DrawState {
  uint16_t fontCode;  // 0 until a font is chosen
  uint16_t lineStyle;
  uint16_t rule;
  int16_t penX;
  int16_t penY;
  uint16_t color;
  const uint8_t* fillPattern;  // 8 bytes, or none
};
extern DrawState Drawing;

extern const uint8_t SHADOW_PATTERN[8];

// Bytes of a saved image of (x1,y1)-(x2,y2): a 10-byte allowance plus one bit per pixel, each
// row padded to whole bytes.
uint16_t imageBufferSize(int16_t x1, int16_t y1, int16_t x2, int16_t y2);

// Asks the platform who it is: true on the supported palmtop.
bool isPalmtop();
// Returns only on the palmtop; elsewhere writes the platform message and ends with status 1.
void checkPlatform();
void initGraphics();
void setTextMode();
// The interactive program's way onto the graphics screen and back: initGraphics, then service
// 61h told that graphics began; service 61h told that text comes back, then setTextMode.
void enterGraphicsScreen();
void leaveGraphicsScreen();
void selectFont(FontCode code);
void setRule(uint16_t rule);
void setColor(uint16_t color);
void moveTo(int16_t x, int16_t y);
void setLineStyle(uint16_t pattern);
void setFillPattern(const uint8_t* pattern);
void drawBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, RectKind kind);
// Inverts the rectangle under the exclusive-or rule; leaves RULE_NORMAL behind.
void invertBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void drawText(int16_t x, int16_t y, const char* text);
void getImage(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t* buffer);
void putImage(int16_t x, int16_t y, uint8_t mode, const uint8_t* buffer);
void reapplyDrawState();
// Waits until a keystroke is pending (it stays pending), then reapplyDrawState.
void waitKeyThenReapply();
