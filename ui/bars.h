// The title bar across the top rows and the bar of the ten function keys across the bottom.
#pragma once

// Draws the title bar (0,0)-(639,9) with the text in colour 0 on colour 1, from its left edge.
// Leaves FONT_10X11, colour 1, RULE_NORMAL and the position (0,0).
void drawTitleBar(const char* text);
// Draws the ten key boxes and one label string over them, in FONT_8X8 from x = 39: character k
// fills the cell from x = 39 + 8k. Leaves FONT_10X11, colour 1, the position (579,190) and the
// exclusive-or rule in force, so that a text drawn twice at one place erases itself.
void drawKeyBar(const char* labels);
