// Placeholder until the interactive mode lands.
#include "app/boxes.h"

void showHelp() {}
void showAbout() {}
void showError(const char*) {}
