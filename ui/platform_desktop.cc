// The desktop seam of the batch converter: the machine is not the palmtop, so the interactive
// mode never starts and no other service is ever used. They do nothing.
#include "ui/platform.h"

PalmIdentity palmIdentify() { return PalmIdentity{0, 0, 0}; }
void palmService61(uint8_t) {}

void gfxSetMode(uint8_t) {}
void gfxSetFillPattern(const uint8_t*) {}
void gfxRectangle(uint8_t, int16_t, int16_t) {}
void gfxLine(int16_t, int16_t) {}
void gfxPlot(int16_t, int16_t) {}
void gfxMoveTo(int16_t, int16_t) {}
void gfxSetColor(uint8_t) {}
void gfxSetRule(uint8_t) {}
void gfxSetLineStyle(uint16_t) {}
void gfxGetImage(int16_t, int16_t, int16_t, int16_t, uint8_t*) {}
void gfxPutImage(uint8_t, int16_t, int16_t, const uint8_t*) {}
void gfxText(int16_t, int16_t, const char*) {}
FontRef gfxFindFont(uint16_t fontCode) { return fontCode; }
void gfxSetFont(FontRef) {}

void cursorSetShape(const CursorShape&) {}
void cursorConfigure(uint16_t) {}
void cursorOn() {}
void cursorMove(int16_t, int16_t) {}
void cursorShow() {}
void cursorOff() {}

uint16_t kbdReadKey() { return 0; }
bool keyPending() { return false; }
uint8_t readKeyboardPort() { return 0; }
