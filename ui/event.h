// The single source of events of the interactive screen and the menu machine behind the menu
// bar; quitProgram is the one orderly way out of the interactive program.
#pragma once
#include <cstdint>

// 16 x menu + item for a chosen item (16 x menu + 1 for a menu without items), or 0x100 plus
// the scan code of a key read while the menu bar is closed.
using MenuCode = uint16_t;

constexpr uint16_t KEYBOARD_DATA_PORT = 0x60;
constexpr uint8_t RAW_MENU_KEY = 0x7A;
constexpr uint8_t RAW_ALT_KEY = 0x38;
constexpr uint8_t RAW_ESC_KEY = 0x01;
constexpr uint16_t MENU_ACTIVE = 0xFF;

// The last key the toolkit read, as readKey stored it.
extern uint8_t LastKeyScan;
extern uint8_t LastKeyChar;

// Waits for a keystroke and takes it, sends the drawing state again, and stores its character
// and scan code in LastKeyChar and LastKeyScan. Returns the key word (scan code high).
uint16_t readKey();

// Waits until there is an event; never returns 0 or MENU_ACTIVE. menuCount is the number of
// titles on the bar.
MenuCode nextEvent(uint16_t menuCount);
// One step of the menu machine: 0 when nothing happened, MENU_ACTIVE while the bar is shown and
// nothing is chosen, or the code of the chosen item (returned by exactly one step).
uint16_t menuStep(uint16_t menuCount);
// Returns the palmtop to text mode and ends the program with exitStatus, files flushed.
[[noreturn]] void quitProgram(uint16_t exitStatus);
