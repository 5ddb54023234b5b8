#include "app/boxes.h"

#include <array>
#include <cstdint>
#include <string>

#include "app/shell.h"
#include "ui/bars.h"
#include "ui/draw.h"
#include "ui/window.h"

namespace {

struct BoxLine {
  int16_t x;
  int16_t y;
  const char* text;
};

//  x   y    text
constexpr std::array<BoxLine, 4> HELP_LINES = {{
    {80, 40, "F1 : Help (this Screen)"},
    {80, 60, "F2 : Convert DOC-File to RTF-File"},
    {80, 80, "F3 : Convert RTF-File to DOC-File"},
    {80, 100, "F8 : Exit KALVEN"},
}};

//  x    y    text (at most 25 characters, so that they stay inside the frame)
constexpr std::array<BoxLine, 3> ABOUT_LINES = {{
    {190, 80, "KALVEN Version 1.0"},
    {190, 95, "(c) the KALVEN developers"},
    {190, 120, "    Press any key..."},
}};

constexpr int16_t ERROR_TEXT_X = 180;
constexpr int16_t ERROR_MESSAGE_Y = 90;
constexpr int16_t ERROR_PROMPT_Y = 120;

void drawLines(const BoxLine* lines, size_t count) {
  for (size_t i = 0; i < count; ++i) drawText(lines[i].x, lines[i].y, lines[i].text);
}

// A box whose background cannot be saved still shows its text and waits; its close then finds
// the slot free and leaves the screen as the box left it.
void openBox(uint8_t style, int16_t left, int16_t top, int16_t right, int16_t bottom,
             const char* title) {
  static_cast<void>(openWindow(APP_WINDOW_SLOT, style, left, top, right, bottom, title));
}

}  // namespace

void showHelp() {
  openBox(STYLE_HEAVY, 40, 20, 600, 180, "On-Line Help.");
  selectFont(FONT_10X11);
  drawLines(HELP_LINES.data(), HELP_LINES.size());
  drawKeyBar(DIALOG_KEY_LABELS);
  waitKeyThenReapply();
  drawKeyBar(MAIN_KEY_LABELS);
  closeWindow(APP_WINDOW_SLOT);
}

void showAbout() {
  openBox(STYLE_DOUBLE, 150, 50, 450, 150, "About program");
  drawLines(ABOUT_LINES.data(), ABOUT_LINES.size());
  waitKeyThenReapply();
  closeWindow(APP_WINDOW_SLOT);
}

void showError(const char* message) {
  openBox(STYLE_DOUBLE, 150, 40, 450, 160, "ERROR");
  // Past the frame the text would reach pixels the window does not save.
  const std::string shown = std::string(message).substr(0, ERROR_TEXT_MAX);
  drawText(ERROR_TEXT_X, ERROR_MESSAGE_Y, shown.c_str());
  drawText(ERROR_TEXT_X, ERROR_PROMPT_Y, "Press any key to continue.");
  waitKeyThenReapply();
  closeWindow(APP_WINDOW_SLOT);
}
