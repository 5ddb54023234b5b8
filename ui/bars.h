// The title bar across the top rows and the bar of the ten function keys across the bottom.
#pragma once

void drawTitleBar(const char* text);
// Draws the ten key boxes and one label string over them; leaves the exclusive-or rule in force.
void drawKeyBar(const char* labels);
