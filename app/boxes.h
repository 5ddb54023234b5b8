// The help window, the About box and the error box of the interactive mode. Each opens in
// APP_WINDOW_SLOT over a saved background, waits until a key is pending, and closes again,
// restoring the screen under it. None of them takes the key: it stays pending for whatever
// reads the keyboard next (the main loop's next event, or the wait of the next box).
#pragma once

// The longest message an error box shows: 27 cells of 10 pixels from x 180 reach its frame.
constexpr int ERROR_TEXT_MAX = 27;

void showHelp();
void showAbout();
// One line of at most ERROR_TEXT_MAX characters; a longer one is cut there.
void showError(const char* message);
