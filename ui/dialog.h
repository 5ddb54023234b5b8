// Dialogs of numbered text fields with OK and Cancel buttons. The caller opens the window, shows
// the dialog's key labels, defines the fields, runs the dialog, restores the labels, closes the
// window and then reads the texts.
#pragma once
#include <array>
#include <cstdint>

constexpr uint16_t FIELD_TEXT = 0;
constexpr uint16_t DIALOG_CANCEL = 0;
constexpr uint16_t DIALOG_OK = 1;
constexpr int16_t BUTTON_WIDTH = 80;
constexpr int16_t BUTTON_HEIGHT = 25;
constexpr int DIALOG_FIELD_COUNT = 30;  // numbers 1 to 29 are used
constexpr uint16_t FIELD_MAX_CAPACITY = 62;

struct DialogField {
  uint16_t kind;
  uint16_t x;  // where the field's first character is drawn
  uint16_t y;
  uint16_t capacity;
  uint16_t length;
  uint8_t lengthByte;  // the editor's length, directly in front of the text
  uint8_t text[63];    // zero-terminated
};
extern std::array<DialogField, DIALOG_FIELD_COUNT> DialogFields;

// Draws the label at (x, y) and the field's box (dotted when dotted is 1, solid otherwise) and
// empties the field. The text starts 11 pixels after the label; capacity is at most 62.
void defineField(uint16_t number, uint16_t kind, uint16_t dotted, uint16_t x, uint16_t y,
                 uint16_t capacity, const char* label);
// Runs fields 1 to count and the two buttons (top-left corners given) under Tab, Enter, Esc,
// F9 and F10. DIALOG_OK or DIALOG_CANCEL; the answering button is left inverted.
[[nodiscard]] uint16_t runDialog(uint16_t count, uint16_t okX, uint16_t okY, uint16_t cancelX,
                                 uint16_t cancelY);
// The zero-terminated text of a field, valid until the field is defined again.
const char* fieldText(uint16_t number);
// Edits one field at its end, with the cursor after its last character. lengthPrefixedText is
// the length byte followed by the text; both are kept up to date. Returns the scan code of the
// key that left the field: Esc, Enter, Tab or any key without a character.
[[nodiscard]] uint16_t editField(uint16_t x, uint16_t y, uint16_t capacity, uint16_t length,
                                 uint8_t* lengthPrefixedText);
// Draws the OK and Cancel buttons, frames three pixels thick with the corners cut off.
void drawDialogButtons(uint16_t okX, uint16_t okY, uint16_t cancelX, uint16_t cancelY);
