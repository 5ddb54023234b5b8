// Dialogs of numbered text fields with OK and Cancel buttons.
#pragma once
#include <array>
#include <cstdint>

constexpr uint16_t FIELD_TEXT = 0;
constexpr uint16_t DIALOG_CANCEL = 0;
constexpr uint16_t DIALOG_OK = 1;
constexpr int16_t BUTTON_WIDTH = 80;
constexpr int16_t BUTTON_HEIGHT = 25;
constexpr int DIALOG_FIELD_COUNT = 30;   // numbers 1 to 29 are used
constexpr uint16_t FIELD_MAX_CAPACITY = 62;

struct DialogField {
  uint16_t kind;
  uint16_t x;          // where the field's first character is drawn
  uint16_t y;
  uint16_t capacity;
  uint16_t length;
  uint8_t lengthByte;  // the editor's length, in front of the text
  uint8_t text[63];    // zero-terminated
};
extern std::array<DialogField, DIALOG_FIELD_COUNT> DialogFields;

void defineField(uint16_t number, uint16_t kind, uint16_t dotted, uint16_t x, uint16_t y,
                 uint16_t capacity, const char* label);
// DIALOG_OK or DIALOG_CANCEL; the caller opens and closes the window.
uint16_t runDialog(uint16_t count, uint16_t okX, uint16_t okY, uint16_t cancelX, uint16_t cancelY);
// The zero-terminated text of a field, valid until the field is defined again.
const char* fieldText(uint16_t number);
// Edits one field at its end; returns the scan code of the key that left it.
uint16_t editField(uint16_t kind, uint16_t x, uint16_t y, uint16_t capacity, uint16_t length,
                   uint8_t* lengthPrefixedText);
void drawDialogButtons(uint16_t okX, uint16_t okY, uint16_t cancelX, uint16_t cancelY);
