#include "memo/memo_format.h"

#include <cstring>

GledObject ObjectBuffer;

// Settings as a new document of the Memo application has them: legal numbering, indent 3.
// Only offsets 13 and 15 mean anything to this system.
const std::array<uint8_t, SETTINGS_SIZE> MEMO_SETTINGS_TEMPLATE = {
    0xFF, 0x32, 0x00, 0x45, 0x4B, 0x08, 0x00, 0x59,  // marker, L 50, type, reserved
    0x00, 0x00, 0x00, 0x00, 0x00,                    // reserved
    0x01,                                            // numbering style: legal
    0x00,                                            // reserved
    0x03,                                            // outline indent
    0x00, 0x00,                                      // reserved
    0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80,  // reserved, 31 bytes of 0x80
    0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80,  //
    0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80,  //
    0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80,        //
    0x31, 0xFF,                                      // back length 49, marker
};

namespace {

bool writePageObject(Sink& out, GledType type, const uint8_t* text) {
  const size_t n = strnlen(reinterpret_cast<const char*>(text), PAGE_TEXT_SIZE - 1);
  uint8_t object[PAGE_OBJECT_SIZE] = {GLED_MARKER, PAGE_OBJECT_SIZE - 1,    type, 0x00,
                                      0x00,        static_cast<uint8_t>(n), 0x00};
  for (size_t i = 0; i < n; ++i) {
    object[PAGE_TEXT_OFFSET + i] = text[i] == NUL_PLACEHOLDER ? 0x00 : text[i];
  }
  object[PAGE_OBJECT_SIZE - 2] = PAGE_OBJECT_SIZE - 2;
  object[PAGE_OBJECT_SIZE - 1] = GLED_MARKER;
  return out.write(object, sizeof object);
}

}  // namespace

bool writeMemoPreamble(Sink& out, const uint8_t* header, const uint8_t* footer) {
  return out.write(MEMO_SETTINGS_TEMPLATE.data(), MEMO_SETTINGS_TEMPLATE.size()) &&
         writePageObject(out, GLED_HEADER, header) && writePageObject(out, GLED_FOOTER, footer);
}
