/*
 * Each setter stores its value in Drawing and then passes it to the matching graphics service, so
 * reapplyDrawState can send the record again at any time. Boxes and inversions go through those
 * setters and therefore change the record, while texts and images go straight to the services and
 * leave it alone. The screen mode is not recorded, so entering and leaving graphics are explicit
 * steps.
 */
#include "ui/draw.h"

#include <unistd.h>

#include <cstdlib>

#include "ui/platform.h"

DrawState Drawing;

const uint8_t SHADOW_PATTERN[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};

namespace {

// Written whole, its terminating zero included: 48 bytes.
constexpr char PLATFORM_MESSAGE[] = "This program runs only on the HP100LX palmtop.\n";
static_assert(sizeof(PLATFORM_MESSAGE) == 48);
// Service 61h values: the graphics screen has been entered, or text mode is about to return.
constexpr uint8_t SERVICE61_GRAPHICS = 0x20;
constexpr uint8_t SERVICE61_TEXT = 0x60;

}  // namespace

uint16_t imageBufferSize(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  // Unsigned 16-bit throughout, as the graphics services count.
  const uint32_t rows = static_cast<uint16_t>(y2 - y1 + 1);
  // The corners are inclusive, so adding 8 means width plus 7 and the division rounds up: x 0 to 8
  // gives 16 / 8 = 2 bytes.
  const uint32_t rowBytes = static_cast<uint16_t>(x2 - x1 + 8) / 8u;
  return static_cast<uint16_t>(rows * rowBytes + 10);
}

bool isPalmtop() {
  const PalmIdentity id = palmIdentify();
  return id.signature == PALMTOP_SIGNATURE && id.version <= PALMTOP_MAX_VERSION;
}

void checkPlatform() {
  if (isPalmtop()) return;
  // Straight to handle 1, past any stdio buffering.
  const ssize_t written = write(1, PLATFORM_MESSAGE, sizeof(PLATFORM_MESSAGE));
  (void)written;  // nothing more can be done about a console that does not take it
  std::exit(1);
}

void initGraphics() {
  gfxSetMode(GRAPHICS_MODE);
  setColor(1);
  setLineStyle(LINE_SOLID);
  setRule(RULE_NORMAL);
}

void setTextMode() { gfxSetMode(TEXT_MODE); }

void enterGraphicsScreen() {
  initGraphics();
  palmService61(SERVICE61_GRAPHICS);
}

void leaveGraphicsScreen() {
  palmService61(SERVICE61_TEXT);
  setTextMode();
}

void selectFont(FontCode code) {
  // The record keeps the code, not what gfxFindFont returned, so each reapply looks the font up
  // again.
  Drawing.fontCode = code;
  gfxSetFont(gfxFindFont(code));
}

void setRule(uint16_t rule) {
  Drawing.rule = rule;
  gfxSetRule(static_cast<uint8_t>(rule));
}

void setColor(uint16_t color) {
  Drawing.color = color;
  gfxSetColor(static_cast<uint8_t>(color));
}

void moveTo(int16_t x, int16_t y) {
  Drawing.penX = x;
  Drawing.penY = y;
  gfxMoveTo(x, y);
}

void setLineStyle(uint16_t pattern) {
  Drawing.lineStyle = pattern;
  gfxSetLineStyle(pattern);
}

void setFillPattern(const uint8_t* pattern) {
  // Only the pointer is kept; the eight bytes must outlive every later reapplyDrawState that may
  // send them.
  Drawing.fillPattern = pattern;
  gfxSetFillPattern(pattern);
}

void drawBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, RectKind kind) {
  moveTo(x1, y1);
  gfxRectangle(kind, x2, y2);
}

// Exclusive-or undoes itself, so a second call with the same corners restores the pixels. A caller
// working under another rule must set it again afterwards.
void invertBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  setRule(RULE_XOR);
  drawBox(x1, y1, x2, y2, RECT_SOLID);
  setRule(RULE_NORMAL);
}

void drawText(int16_t x, int16_t y, const char* text) { gfxText(x, y, text); }

void getImage(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t* buffer) {
  gfxGetImage(x1, y1, x2, y2, buffer);
}

void putImage(int16_t x, int16_t y, uint8_t mode, const uint8_t* buffer) {
  gfxPutImage(mode, x, y, buffer);
}

void reapplyDrawState() {
  if (Drawing.fontCode != 0) selectFont(Drawing.fontCode);
  setRule(Drawing.rule);
  setColor(Drawing.color);
  moveTo(Drawing.penX, Drawing.penY);
  setLineStyle(Drawing.lineStyle);
  if (Drawing.fillPattern != nullptr) setFillPattern(Drawing.fillPattern);
}

void waitKeyThenReapply() {
  while (!keyPending()) {
  }
  reapplyDrawState();
}
