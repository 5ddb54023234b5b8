// Placeholder until the interactive mode lands.
#include "app/shell.h"

#include <cstdlib>

void runInteractive() { std::_Exit(1); }
