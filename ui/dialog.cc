#include "ui/dialog.h"

#include <cstddef>
#include <cstring>

#include "ui/draw.h"
#include "ui/event.h"
#include "ui/platform.h"

std::array<DialogField, DIALOG_FIELD_COUNT> DialogFields;

// The editor reaches the text through the length byte in front of it.
static_assert(offsetof(DialogField, text) == offsetof(DialogField, lengthByte) + 1);
static_assert(sizeof(DialogField::text) == FIELD_MAX_CAPACITY + 1);

namespace {

constexpr uint8_t CHAR_BACKSPACE = 0x08;
constexpr uint8_t CHAR_TAB = 0x09;
constexpr uint8_t CHAR_ENTER = 0x0D;
constexpr uint8_t CHAR_ESC = 0x1B;
constexpr uint8_t LAST_CONTROL = 0x1F;
constexpr uint8_t SCAN_TAB = 0x0F;
constexpr uint8_t SCAN_ENTER = 0x1C;
constexpr uint8_t SCAN_F9 = 0x43;
constexpr uint8_t SCAN_F10 = 0x44;

constexpr int16_t CELL = 10;
constexpr uint16_t CURSOR_CONFIGURATION = 9;

// The edit cursor: 11 rows of the screen kept under an AND mask of 0F80h and an XOR mask of
// F07Fh, the other 21 rows left as they are.
constexpr CursorShape makeFieldCursor() {
  CursorShape shape{};
  for (int row = 0; row < 32; ++row) {
    shape.andMask[row] = row < 11 ? 0x0F80 : 0xFFFF;
    shape.xorMask[row] = row < 11 ? 0xF07F : 0x0000;
  }
  return shape;
}
constexpr CursorShape FIELD_CURSOR = makeFieldCursor();

int16_t at(int value) { return static_cast<int16_t>(value); }

void placeCursor(uint16_t x, uint16_t y, uint16_t length) {
  cursorSetShape(FIELD_CURSOR);
  cursorConfigure(CURSOR_CONFIGURATION);
  cursorOn();
  cursorMove(at(x + CELL * length - 2), at(y));
  cursorShow();
}

bool isDroppedControl(uint8_t c) {
  return c >= 0x01 && c <= LAST_CONTROL && c != CHAR_BACKSPACE && c != CHAR_TAB &&
         c != CHAR_ENTER && c != CHAR_ESC;
}

void invertButton(uint16_t bx, uint16_t by) {
  invertBox(at(bx + 3), at(by + 3), at(bx + BUTTON_WIDTH - 3), at(by + BUTTON_HEIGHT - 3));
}

void drawButtonFrame(uint16_t bx, uint16_t by) {
  for (int i = 0; i < 3; ++i) {
    drawBox(at(bx + i), at(by + i), at(bx + BUTTON_WIDTH - i), at(by + BUTTON_HEIGHT - i),
            RECT_OUTLINE);
  }
}

void cutButtonCorners(uint16_t bx, uint16_t by) {
  gfxPlot(at(bx), at(by));
  gfxPlot(at(bx + BUTTON_WIDTH), at(by));
  gfxPlot(at(bx), at(by + BUTTON_HEIGHT));
  gfxPlot(at(bx + BUTTON_WIDTH), at(by + BUTTON_HEIGHT));
}

}  // namespace

void defineField(uint16_t number, uint16_t kind, uint16_t dotted, uint16_t x, uint16_t y,
                 uint16_t capacity, const char* label) {
  if (number >= DIALOG_FIELD_COUNT) return;
  // A larger field would not fit its text and terminator in the record.
  if (capacity > FIELD_MAX_CAPACITY) capacity = FIELD_MAX_CAPACITY;
  selectFont(FONT_10X11);
  const uint16_t start = static_cast<uint16_t>(x + 11 + CELL * std::strlen(label));
  if (dotted == 1) setLineStyle(LINE_DOTTED);
  drawText(at(x), at(y), label);
  DialogField& f = DialogFields[number];
  f = DialogField{};
  f.kind = kind;
  f.x = start;
  f.y = y;
  f.capacity = capacity;
  drawBox(at(start - 3), at(y - 2), at(start + 1 + CELL * (capacity + 1)), at(y + 12),
          RECT_OUTLINE);
  setLineStyle(LINE_SOLID);
}

uint16_t editField(uint16_t x, uint16_t y, uint16_t capacity, uint16_t length,
                   uint8_t* lengthPrefixedText) {
  uint8_t* text = lengthPrefixedText + 1;
  if (capacity > FIELD_MAX_CAPACITY) capacity = FIELD_MAX_CAPACITY;
  if (length > capacity) length = capacity;
  setRule(RULE_TEXT_CELLS);
  for (;;) {
    placeCursor(x, y, length);
    lengthPrefixedText[0] = static_cast<uint8_t>(length);
    text[length] = 0;

    do {
      readKey();
    } while (isDroppedControl(LastKeyChar));
    const uint8_t c = LastKeyChar;

    if (c == CHAR_ESC || c == CHAR_ENTER || c == CHAR_TAB || c == 0) {
      if (c == CHAR_ENTER || c == CHAR_TAB) cursorOff();
      break;
    }
    if (c == CHAR_BACKSPACE) {
      // Under the whole-cell rule a blank erases the last character.
      if (length > 0) {
        drawText(at(x + CELL * (length - 1)), at(y), " ");
        --length;
      }
      continue;
    }
    if (length < capacity) {
      const char one[2] = {static_cast<char>(c), '\0'};
      drawText(at(x + CELL * length), at(y), one);
      text[length] = c;
      ++length;
    }
  }
  cursorOff();
  return LastKeyScan;
}

void drawDialogButtons(uint16_t okX, uint16_t okY, uint16_t cancelX, uint16_t cancelY) {
  drawButtonFrame(okX, okY);
  drawText(at(okX + 29), at(okY + 8), "OK");
  drawButtonFrame(cancelX, cancelY);
  drawText(at(cancelX + 11), at(cancelY + 8), "Cancel");
  setColor(0);
  setRule(RULE_NORMAL);
  cutButtonCorners(okX, okY);
  cutButtonCorners(cancelX, cancelY);
  setColor(1);
}

uint16_t runDialog(uint16_t count, uint16_t okX, uint16_t okY, uint16_t cancelX, uint16_t cancelY) {
  if (count > DIALOG_FIELD_COUNT - 1) count = DIALOG_FIELD_COUNT - 1;
  // Field 1 always takes the first focus, so there is at least one field to leave.
  if (count == 0) count = 1;
  drawDialogButtons(okX, okY, cancelX, cancelY);
  setRule(RULE_TEXT_CELLS);

  // The focus is a field number, or one of the two buttons after the last field. A button
  // shows its focus inverted.
  const uint16_t okFocus = static_cast<uint16_t>(count + 1);
  const uint16_t cancelFocus = static_cast<uint16_t>(count + 2);
  const auto invertFocus = [&](uint16_t focus) {
    if (focus == okFocus) invertButton(okX, okY);
    if (focus == cancelFocus) invertButton(cancelX, cancelY);
  };
  // Tab order: field 1 .. count, OK, Cancel, field 1 again.
  const auto advance = [&](uint16_t focus) {
    invertFocus(focus);
    focus = focus == cancelFocus ? 1 : static_cast<uint16_t>(focus + 1);
    invertFocus(focus);
    return focus;
  };

  for (uint16_t focus = 1;;) {
    if (focus <= count) {
      DialogField& f = DialogFields[focus];
      const uint16_t r = editField(f.x, f.y, f.capacity, f.length, &f.lengthByte);
      f.length = f.lengthByte;
      if (r == SCAN_TAB || r == SCAN_ENTER) {
        focus = advance(focus);
        // Enter in the last field accepts the dialog.
        if (focus == okFocus && LastKeyChar == CHAR_ENTER) return DIALOG_OK;
      } else if (r == SCAN_F10) {
        invertButton(okX, okY);
        return DIALOG_OK;
      } else if (r == SCAN_F9 || LastKeyChar == CHAR_ESC) {
        invertButton(cancelX, cancelY);
        return DIALOG_CANCEL;
      }
      continue;
    }

    // On a button; keys without a meaning there are ignored.
    readKey();
    if (LastKeyChar == CHAR_ENTER) return focus == okFocus ? DIALOG_OK : DIALOG_CANCEL;
    if (LastKeyChar == CHAR_ESC || LastKeyScan == SCAN_F9) return DIALOG_CANCEL;
    if (LastKeyScan == SCAN_F10) {
      // On OK this turns its highlight off again.
      invertButton(okX, okY);
      return DIALOG_OK;
    }
    if (LastKeyChar == CHAR_TAB) focus = advance(focus);
  }
}

const char* fieldText(uint16_t number) {
  if (number >= DIALOG_FIELD_COUNT) return "";
  return reinterpret_cast<const char*>(DialogFields[number].text);
}
