// The simulated palmtop behind ui/platform.h: a 640x200 one-bit screen with the two fonts of the
// PC character set, the graphics text cursor, the palmtop services, and a keyboard with its BIOS
// buffer and raw data port. The tests, kalven-headless and kalven-window link it; where the keys
// come from and where pictures go is up to them.
//
// Keyboard model. Input is a queue of events, taken when the program waits for input:
// kbdReadKey with an empty BIOS buffer takes events until a keystroke is buffered; keyPending
// with an empty buffer takes one event; readKeyboardPort takes one when a held key (simPress)
// has been read many times (HELD_KEY_PORT_READS) in a row unchanged, as a program waiting for
// its release does. When the queue is empty at such a point the input hook is asked for more;
// when it has none, the out-of-input handler runs (it must not return).
//   tap (simTap): the key's keystroke enters the BIOS buffer and the port shows its make code.
//     Taken while the program polls (keyPending, the port), the port keeps the make code for
//     the next 3 port reads, one round of the menu machine's raw tests. Taken by a blocking
//     kbdReadKey, the key is let go as soon as the program draws (any call that changes the
//     screen or the cursor: the mode, rectangles, lines, points, texts, images, cursor calls),
//     and after 3 port reads at the latest; then the port shows the release code 0x80|make.
//     So an Esc read on the menu bar still reaches the raw Esc test that follows the read
//     (only the drawing state is re-sent in between), while an Esc that cancels a dialog is
//     gone when the dialog has closed. Keys without a keystroke of their own (Alt, the menu
//     key) buffer the key word 0 and always keep the make code for 3 reads.
//   press (simPress): as a tap, but the make code stays until the matching release. While Alt
//     is held this way, keystrokes carry the character 0 (their scan code unchanged), as a PC
//     keyboard gives Alt+letter.
//   release (simRelease): the port shows 0x80|make.
//
// Screen model. gfxSetMode(6) clears the screen to colour 0 and enters graphics; 3 (or any
// other value) leaves graphics with the screen kept. The mode set changes no other state.
// Rules: 0 replace, 3 exclusive-or (a pixel drawn in colour 1 inverts, in colour 0 stays),
// 8 as 0 except for text, which then paints its whole cells: glyph pixels in the colour, the
// rest of each cell in the other colour. Under rules 0 and 3 text touches only glyph pixels.
// Line styles are 16-bit patterns laid along each line from its start, bit 15 first; an
// outline rectangle is one closed line traced from its top-left corner clockwise, each pixel
// once. The fill pattern is aligned to the screen: row y uses byte y mod 8, pixel x its bit
// 7 - x mod 8; set bits are drawn in the colour under the rule, clear bits leave the screen
// alone. Lines and rectangles leave the current position where gfxMoveTo put it. Everything
// is clipped at the screen's edges; coordinates off the screen are fine. Text with no font
// chosen uses FONT_8X8; gfxFindFont answers 0 for a font it lacks, and gfxSetFont(0) keeps
// the font. A saved image (gfxGetImage) writes exactly imageBufferSize bytes (16-bit
// arithmetic): a 10-byte head (width, height, bytes per row, rows stored: 16-bit little
// endian; 2 zero bytes), then the rows, leftmost pixel in the top bit; pixels off the screen
// are saved as 0. gfxPutImage puts it back pixel for pixel, clipped, whatever its mode.
//
// Text cursor. cursorOn and cursorShow make it visible at the last cursorMove position until
// cursorOff. It is kept apart from the screen: simPixel, simPicture and simScreen leave it out;
// simDisplay, simWritePng and the window show it. It covers the pixels whose AND-mask bit is set
// in the mask rows that are not all ones (bit 15 at the cursor's x, row 0 at its y), shown
// inverted: the program's shape is a block 5 pixels wide and 11 high, 4 pixels right of x.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ui/platform.h"

// Unchanged port reads of a held key after which the next event is taken.
constexpr int HELD_KEY_PORT_READS = 64;

// Everything back to power-on: text mode, a cleared screen, font none, colour 1, rule 0, solid
// lines, a zero fill pattern, position (0,0), cursor off, empty keyboard queue and buffer,
// port 0x80, the palmtop's identity, empty log with logging on, no hooks.
void simReset();

// Screen.
uint8_t simMode();               // the last gfxSetMode value (3 after simReset)
uint8_t simPixel(int x, int y);  // 0 or 1; 0 outside the screen
// Rows of '#' (1) and '.' (0), each ended by '\n', for (x1,y1)-(x2,y2) inclusive.
std::string simPicture(int x1, int y1, int x2, int y2);
std::vector<uint8_t> simScreen();   // 640*200 bytes of 0 and 1, row by row
std::vector<uint8_t> simDisplay();  // the same with the text cursor where it shows
// Counts every change of the screen or the cursor, so that a front knows when to repaint.
uint64_t simScreenVersion();
// The screen as a PNG picture with the text cursor drawn where it shows, each pixel a square
// of scale x scale: a two-entry palette, index 0 (colour 0) a light LCD grey, index 1 (colour
// 1) nearly black. False when the file cannot be written or scale is not 1 to 16.
bool simWritePng(const std::string& path, int scale = 1);
// The pixels simWritePng writes, for its writers: HEIGHT * scale rows of WIDTH * scale pixels,
// one bit each with the leftmost in the high bit (1 for a dark one), each row rowBytes(scale,
// offset) long with its pixels from byte offset on (where a format's filter byte goes first).
size_t simPictureRowBytes(int scale, size_t offset);
std::vector<uint8_t> simPackedPicture(int scale, size_t offset);

// Text cursor.
struct SimCursor {
  bool visible;  // on and shown, not switched off since
  int16_t x;
  int16_t y;
};
SimCursor simCursor();

// Palmtop services.
void simSetIdentity(PalmIdentity id);
std::vector<uint8_t> simService61Calls();

// One line per platform call, for tests of order; coordinates and small values in decimal,
// patterns, fonts and key words in hex:
//   gfxSetMode 6            gfxSetFillPattern 55 AA 55 AA 55 AA 55 AA (none for a null one)
//   gfxRectangle 1 639 9    gfxLine 20 24            gfxPlot 3 4       gfxMoveTo 0 0
//   gfxSetColor 1           gfxSetRule 3             gfxSetLineStyle 0x5555
//   gfxGetImage 0 9 639 34  gfxPutImage 0 0 9        gfxText 39 191 Help
//   gfxFindFont 0x0A0B      gfxSetFont 0x0A0B        palmIdentify      palmService61 0x20
//   cursorSetShape  cursorConfigure 9  cursorOn  cursorMove 209 85  cursorShow  cursorOff
//   kbdReadKey 0x3D00       keyPending 1             readKeyboardPort 0x38
const std::string& simLog();
void simClearLog();
// Off, no lines are kept (for long interactive runs); on after simReset.
void simSetLogging(bool on);

// Keys by name: F1-F10, Esc, Enter, Tab, ShiftTab, Backspace, Space, Up, Down, Left, Right,
// Ins, Del, Home, End, PgUp, PgDn, Alt, Menu (names of more than one letter in any case), and
// single characters of code page 850 (one byte; see simKeyForChar). False for an unknown name.
struct SimKey {
  uint8_t character;  // keystroke character (0 for extended keys)
  uint8_t scan;       // keystroke scan code
  uint8_t make;       // raw make code at the data port
  bool hasKeystroke;  // false for Alt and the menu key
};
bool simKeyByName(const std::string& name, SimKey* key);
// A typed character of code page 850 as the PC keyboard gives it: printable ASCII with the scan
// code of its key on the US layout (the same for upper and lower case and both characters of a
// key), control characters as Ctrl with a letter (Backspace, Tab, Enter and Esc as those keys),
// and the characters from 0x80 with scan code 0, as typed with Alt and the number pad, at the
// port the make code of the unaccented letter's key (0 for the other characters).
SimKey simKeyForChar(uint8_t character);

void simTap(const SimKey& key);
void simPress(const SimKey& key);
void simRelease(const SimKey& key);
// Shorthand for tests: a tap of the keystroke (scan, character) with make code scan.
void simPushKey(uint8_t scan, uint8_t character);
size_t simQueuedEvents();
uint8_t simPortValue();

// Asked for more input when the queue is empty and the program waits; returns false when
// there is none (it is asked again when it returns true with nothing queued). Runs with the
// program waiting, so it may take pictures.
void simSetInputHook(std::function<bool()> hook);
// Runs when the program waits and no input is left; must not return. The default writes a line
// to standard error and aborts.
void simSetOutOfInput(std::function<void()> handler);
