#include "sim/platform_sim_font.h"

// Made at build time from the code page 850 console font.
extern const uint8_t SIM_CONSOLE_FONT_8X8[256][8];

namespace {

constexpr uint16_t FONT_CODE_8X8 = 0x0808;
constexpr uint16_t FONT_CODE_10X11 = 0x0A0B;
// Where the 8x8 face sits in the 10x11 cell.
constexpr int FACE_LEFT_10X11 = 1;
constexpr int FACE_TOP_10X11 = 1;

}  // namespace

SimFontSize simFontSize(uint16_t fontCode) {
  if (fontCode == FONT_CODE_8X8) return {8, 8};
  if (fontCode == FONT_CODE_10X11) return {10, 11};
  return {0, 0};
}

uint16_t simGlyphRow(uint16_t fontCode, uint8_t character, int row) {
  if (fontCode == FONT_CODE_8X8) {
    if (row < 0 || row >= 8) return 0;
    return static_cast<uint16_t>(SIM_CONSOLE_FONT_8X8[character][row] << 8);
  }
  if (fontCode == FONT_CODE_10X11) {
    const int faceRow = row - FACE_TOP_10X11;
    if (faceRow < 0 || faceRow >= 8) return 0;
    return static_cast<uint16_t>(SIM_CONSOLE_FONT_8X8[character][faceRow] << (8 - FACE_LEFT_10X11));
  }
  return 0;
}
