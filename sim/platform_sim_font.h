// The glyphs of the simulated palmtop's two fonts, FONT_8X8 and FONT_10X11, for all 256
// characters of code page 850. The faces come from the console fonts turned into tables at
// build time; the 10x11 cell holds the 8x8 face one pixel in from its left and top edges.
#pragma once
#include <cstdint>

struct SimFontSize {
  int width;  // 0 for a font the simulated palmtop does not have
  int height;
};
SimFontSize simFontSize(uint16_t fontCode);
// Row of a glyph, the cell's leftmost pixel in bit 15; 0 outside the cell.
uint16_t simGlyphRow(uint16_t fontCode, uint8_t character, int row);
