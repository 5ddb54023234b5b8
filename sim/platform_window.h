// The simulated palmtop in a desktop window (SDL2): the screen scaled by a whole factor with the
// text cursor, and the desktop keyboard as the palmtop's keyboard. While the program waits for
// input it sleeps on the window system's events.
#pragma once
#include <string>

constexpr int WINDOW_MAX_SCALE = 8;

// Opens the window with the screen at scale x scale pixels and connects it to the simulated
// palmtop. False with *error when no window can be opened. Closing the window calls onClose,
// which ends the program (the window is gone; events after it are not handled).
[[nodiscard]] bool openPalmtopWindow(int scale, void (*onClose)(), std::string* error);
