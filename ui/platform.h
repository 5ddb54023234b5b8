// The palmtop services the program uses, and nothing else: graphics, identification, the text
// cursor and the keyboard. Each program links one implementation (platform_desktop.cc answers
// "not the palmtop"; sim/platform_sim.cc is a simulated 640x200 palmtop).
#pragma once
#include <cstdint>

// Graphics. Pixels: x 0..639 from the left, y 0..199 from the top, rectangle corners inclusive.
// The current position is the point last given to gfxMoveTo.
using FontRef = uint32_t;

void gfxSetMode(uint8_t mode);                   // 6: 640x200 two colours, all 0; 3: text screen
void gfxSetFillPattern(const uint8_t* pattern);  // 8 bytes, one per row, top row first
void gfxRectangle(uint8_t kind, int16_t x, int16_t y);  // to the corner opposite the position
void gfxLine(int16_t x, int16_t y);                     // from the current position
void gfxPlot(int16_t x, int16_t y);
void gfxMoveTo(int16_t x, int16_t y);
void gfxSetColor(uint8_t color);         // 0 background, 1 foreground
void gfxSetRule(uint8_t rule);           // 0 replace, 3 exclusive-or, 8 whole text cells
void gfxSetLineStyle(uint16_t pattern);  // 0xFFFF solid, 0x5555 dotted
// Copies (x1,y1)-(x2,y2) into image, which holds (y2-y1+1) * ((x2-x1+8)/8) + 10 bytes.
void gfxGetImage(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t* image);
// Puts an image saved by gfxGetImage back with its top-left corner at (x, y); mode 0 only.
void gfxPutImage(uint8_t mode, int16_t x, int16_t y, const uint8_t* image);
// Zero-terminated text whose first cell has its top-left corner at (x, y); current font,
// colour and rule. Bytes are characters of the PC character set (code page 850).
void gfxText(int16_t x, int16_t y, const char* text);
FontRef gfxFindFont(uint16_t fontCode);  // cell width high byte, height low byte
void gfxSetFont(FontRef font);

// Palmtop services. The HP 100LX answers the identification with its signature
// (PALMTOP_SIGNATURE, in register BX) and a version of at most PALMTOP_MAX_VERSION (in CX); the
// third word of the answer (DX) is not looked at.
constexpr uint16_t PALMTOP_SIGNATURE = 0x4850;
constexpr uint16_t PALMTOP_MAX_VERSION = 0x0102;
struct PalmIdentity {
  uint16_t signature;
  uint16_t version;
  uint16_t reserved;
};
PalmIdentity palmIdentify();
void palmService61(uint8_t value);  // 0x20 after entering graphics, 0x60 before text mode

// Text cursor of the graphics screen. A shape is a zero word, 32 AND-mask words, 32 XOR-mask words.
struct CursorShape {
  uint16_t zero;
  uint16_t andMask[32];
  uint16_t xorMask[32];
};
static_assert(sizeof(CursorShape) == 130);

void cursorSetShape(const CursorShape& shape);
void cursorConfigure(uint16_t value);
void cursorOn();
void cursorMove(int16_t x, int16_t y);
void cursorShow();
void cursorOff();

// Keyboard. A key word holds the scan code in the high byte and the character in the low byte
// (0 for extended keys such as the function keys).
uint16_t kbdReadKey();       // waits for a keystroke and removes it
bool keyPending();           // a keystroke waits; removes nothing
uint8_t readKeyboardPort();  // last raw code at the keyboard data port: make code, or 0x80|code
