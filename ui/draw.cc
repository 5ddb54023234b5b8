// Placeholder until the toolkit lands.
#include "ui/draw.h"

void drawText(int16_t, int16_t, const char*) {}
