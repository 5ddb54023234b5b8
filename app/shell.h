// The interactive start and main loop, with the command dispatch and the application's texts.
#pragma once
#include "ui/event.h"

extern const char TITLE_TEXT[];
extern const char MAIN_KEY_LABELS[];
extern const char DIALOG_KEY_LABELS[];

// Sets up the screen and dispatches events until the program ends; never returns.
[[noreturn]] void runInteractive();
void dispatchMenuCode(MenuCode code);
