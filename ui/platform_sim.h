// The simulated palmtop behind ui/platform.h: a 640x200 one-bit screen with the two fonts of the
// PC character set, the graphics text cursor, the palmtop services, and a keyboard with its BIOS
// buffer and raw data port. The tests, kalven-headless and kalven-window link it; where the keys
// come from and where pictures go is up to them.
//
// Keyboard model. Input is a queue of events, taken when the program waits for input:
// kbdReadKey with an empty BIOS buffer takes events until a keystroke is buffered; keyPending
// with an empty buffer takes one event; readKeyboardPort takes one when a held key (simPress)
// has been read many times in a row unchanged, as a program waiting for its release does.
// When the queue is empty at such a point the input hook is asked for more; when it has none,
// the out-of-input handler runs (it must not return).
//   tap (simTap): the key's keystroke enters the BIOS buffer and the port shows its make code.
//     Taken while the program polls (keyPending, the port), the port keeps the make code for
//     the next 3 port reads, one round of the menu machine's raw tests; taken by a blocking
//     kbdReadKey, it shows the release code 0x80|make at the next read. Keys without a
//     keystroke of their own (Alt, the menu key) buffer the key word 0 and always keep the make
//     code for 3 reads.
//   press (simPress): as a tap, but the make code stays until the matching release.
//   release (simRelease): the port shows 0x80|make.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ui/platform.h"

// Everything back to power-on: text mode, a cleared screen, font none, cursor off, empty
// keyboard queue and buffer, port 0x80, the palmtop's identity, empty log, no hooks.
void simReset();

// Screen.
uint8_t simMode();                  // the last gfxSetMode value (3 after simReset)
uint8_t simPixel(int x, int y);     // 0 or 1; 0 outside the screen
// Rows of '#' (1) and '.' (0), each ended by '\n', for (x1,y1)-(x2,y2) inclusive.
std::string simPicture(int x1, int y1, int x2, int y2);
std::vector<uint8_t> simScreen();   // 640*200 bytes of 0 and 1, row by row
// The screen as a PNG picture, with the text cursor drawn where it shows; false on failure.
bool simWritePng(const std::string& path, int scale = 1);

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

// One line per platform call, e.g. "gfxSetRule 3", "gfxText 39 191 Help"; for tests of order.
const std::string& simLog();
void simClearLog();

// Keys by name: F1-F10, Esc, Enter, Tab, Backspace, Up, Down, Left, Right, Alt, Menu, Del,
// Home, End, and single characters of code page 850 (letters, digits, punctuation, accented
// letters). False for an unknown name.
struct SimKey {
  uint8_t character;  // keystroke character (0 for extended keys)
  uint8_t scan;       // keystroke scan code
  uint8_t make;       // raw make code at the data port
  bool hasKeystroke;  // false for Alt and the menu key
};
bool simKeyByName(const std::string& name, SimKey* key);
SimKey simKeyForChar(uint8_t character);  // a typed character of code page 850

void simTap(const SimKey& key);
void simPress(const SimKey& key);
void simRelease(const SimKey& key);
// Shorthand for tests: a tap of the keystroke (scan, character) with make code scan.
void simPushKey(uint8_t scan, uint8_t character);
size_t simQueuedEvents();
uint8_t simPortValue();

// Asked for more input when the queue is empty and the program waits; returns false when
// there is none. Runs with the program waiting, so it may take pictures.
void simSetInputHook(std::function<bool()> hook);
// Runs when the program waits and no input is left; must not return. The default writes a line
// to standard error and aborts.
void simSetOutOfInput(std::function<void()> handler);
