#include "app/convert_dialogs.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "app/conversion.h"
#include "app/entry.h"
#include "app/shell.h"
#include "ui/bars.h"
#include "ui/dialog.h"
#include "ui/draw.h"
#include "ui/window.h"

namespace {

constexpr char MEMO_LABEL[] = "MEMO-File .DOC :";
constexpr char RTF_LABEL[] = "RTF-File  .RTF :";
static_assert(sizeof MEMO_LABEL - 1 == 16 && sizeof RTF_LABEL - 1 == 16);

constexpr char PICK_ME[] = "*";
constexpr uint8_t LAST_CONTROL = 0x1F;  // characters below it end a picked name

// The dialog window, its two fields and its buttons.
constexpr int16_t DIALOG_LEFT = 30;
constexpr int16_t DIALOG_TOP = 50;
constexpr int16_t DIALOG_RIGHT = 600;
constexpr int16_t DIALOG_BOTTOM = 150;
constexpr uint16_t FIELD_X = 40;
constexpr uint16_t FIRST_FIELD_Y = 85;
constexpr uint16_t SECOND_FIELD_Y = 110;
constexpr uint16_t FIELD_CAPACITY = 24;
constexpr uint16_t DOTTED = 1;
constexpr uint16_t OK_X = 480;
constexpr uint16_t OK_Y = 70;
constexpr uint16_t CANCEL_X = 480;
constexpr uint16_t CANCEL_Y = 110;

// Field 1 is always the input, and is picked first.
struct Direction {
  const char* inputLabel;
  const char* outputLabel;
  std::string* input;
  std::string* output;
  int (*convert)();
};
constexpr Direction DOC_TO_RTF = {MEMO_LABEL, RTF_LABEL, &DocFileName, &RtfFileName,
                                  convertDocToRtf};
constexpr Direction RTF_TO_DOC = {RTF_LABEL, MEMO_LABEL, &RtfFileName, &DocFileName,
                                  convertRtfToDoc};

void runConversionDialog(const Direction& d) {
  // Without memory for the background the dialog still runs on the unframed screen.
  static_cast<void>(openWindow(APP_WINDOW_SLOT, STYLE_DOUBLE, DIALOG_LEFT, DIALOG_TOP, DIALOG_RIGHT,
                               DIALOG_BOTTOM, "Files to Convert"));
  drawKeyBar(DIALOG_KEY_LABELS);
  defineField(1, FIELD_TEXT, DOTTED, FIELD_X, FIRST_FIELD_Y, FIELD_CAPACITY, d.inputLabel);
  defineField(2, FIELD_TEXT, DOTTED, FIELD_X, SECOND_FIELD_Y, FIELD_CAPACITY, d.outputLabel);
  const uint16_t result = runDialog(2, OK_X, OK_Y, CANCEL_X, CANCEL_Y);
  DocFileName = NO_FILE_NAME;
  RtfFileName = NO_FILE_NAME;
  drawKeyBar(MAIN_KEY_LABELS);
  closeWindow(APP_WINDOW_SLOT);
  if (result == DIALOG_CANCEL) return;

  *d.input = fieldText(1);
  *d.output = fieldText(2);
  if (*d.input == PICK_ME) pickFileName(*d.input);
  if (*d.output == PICK_ME) pickFileName(*d.output);
  // The mode set clears the screen, so the main screen is drawn again whether or not the
  // picker ran; the key bar leaves the exclusive-or rule for the converter's "RUNNING".
  initGraphics();
  drawTitleBar(TITLE_TEXT);
  drawKeyBar(MAIN_KEY_LABELS);
  // The status matters only to batch mode; the converter has shown what went wrong.
  static_cast<void>(d.convert());
}

// The first line as a text-mode read gives it: at most PICKED_NAME_MAX characters, up to and
// including the line end, a CR LF pair counting as one LF. Empty at the end of the file.
std::string readFirstLine(std::FILE* list) {
  std::string line;
  while (line.size() < static_cast<size_t>(PICKED_NAME_MAX)) {
    int c = std::fgetc(list);
    if (c == EOF) break;
    if (c == '\r') {
      const int next = std::fgetc(list);
      if (next == '\n') {
        c = '\n';
      } else if (next != EOF) {
        std::ungetc(next, list);
      }
    }
    line.push_back(static_cast<char>(c));
    if (c == '\n') break;
  }
  return line;
}

}  // namespace

void runDocToRtfDialog() { runConversionDialog(DOC_TO_RTF); }

void runRtfToDocDialog() { runConversionDialog(RTF_TO_DOC); }

void pickFileName(std::string& target) {
  // Whatever the program wrote so far reaches the console ahead of the picker's output.
  std::fflush(stdout);
  if (std::system(PICKER_COMMAND) != 0) {
    DocFileName = NO_FILE_NAME;
    return;
  }
  std::string line;
  {
    FilePtr list(std::fopen(PICK_LIST_FILE, "rb"));
    // A picker that claims success without a list file has chosen nothing.
    if (!list) {
      DocFileName = NO_FILE_NAME;
      return;
    }
    line = readFirstLine(list.get());
  }
  std::remove(PICK_LIST_FILE);
  if (line.empty()) return;
  size_t end = 0;
  while (end < line.size() && static_cast<uint8_t>(line[end]) >= LAST_CONTROL) ++end;
  line.resize(end);
  target = line;
}
