// The help window, the About box and the error box of the interactive mode. Each waits for a
// key and leaves it pending for whatever reads the keyboard next.
#pragma once

void showHelp();
void showAbout();
void showError(const char* message);
