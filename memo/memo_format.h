// Byte layout of a Memo document, shared by the reader and the writers: the object frame, the
// GledType values, the body objects and the three objects that open every document we write.
//
// A document is text bytes interleaved with objects. An object is
//   0xFF, L, type, payload (L-4 bytes), back length L-1, 0xFF
// and takes L+1 bytes; L counts from the length byte to the closing marker.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "convert/convert.h"

constexpr uint8_t GLED_MARKER = 0xFF;

enum GledType : uint8_t {
  GLED_SETTINGS = 0x00,
  GLED_HEADER = 0x01,
  GLED_FOOTER = 0x02,
  GLED_OUTLINE = 0x10,
  GLED_BOLD_OFF = 0x20,
  GLED_BOLD_ON = 0x21,
  GLED_UNDERLINE_OFF = 0x22,
  GLED_UNDERLINE_ON = 0x23,
  GLED_FIELD = 0x40,
};

// Field sub-types, at offset 4 of a field object.
enum GledFieldType : uint8_t {
  GLED_FIELD_DATE = 0,
  GLED_FIELD_TIME = 1,
  GLED_FIELD_PAGE_NUMBER = 2,
  GLED_FIELD_PAGE_BREAK = 3,
};

// Offsets inside objects, counted from the marker.
constexpr int GLED_OFFSET_LENGTH = 1;
constexpr int GLED_OFFSET_TYPE = 2;
constexpr int SETTINGS_OFFSET_NUMBERING = 13;
constexpr int SETTINGS_OFFSET_INDENT = 15;
constexpr int PAGE_TEXT_OFFSET = 7;  // header and footer text area: offsets 7 to 134
constexpr int PAGE_TEXT_AREA = 128;
constexpr int OUTLINE_OFFSET_LEVEL = 3;
constexpr int OUTLINE_OFFSET_COUNTERS = 4;  // counter of level k at 4 + k
constexpr int FIELD_OFFSET_SUBTYPE = 4;

constexpr uint8_t NUMBERING_LEGAL = 1;
constexpr uint8_t OUTLINE_LEVEL_END = 0xFF;
constexpr uint8_t OUTLINE_MAX_LEVEL = 8;

// Stands in header and footer strings for a 0x00 byte of an embedded field object.
constexpr uint8_t NUL_PLACEHOLDER = 0x05;

constexpr int SETTINGS_SIZE = 51;
constexpr int PAGE_OBJECT_SIZE = 137;
constexpr int PREAMBLE_SIZE = SETTINGS_SIZE + 2 * PAGE_OBJECT_SIZE;
static_assert(PREAMBLE_SIZE == 325);

extern const std::array<uint8_t, SETTINGS_SIZE> MEMO_SETTINGS_TEMPLATE;

// The body objects this system writes.
constexpr int ATTRIBUTE_OBJECT_SIZE = 5;
constexpr int FIELD_OBJECT_SIZE = 8;
using AttributeObject = std::array<uint8_t, ATTRIBUTE_OBJECT_SIZE>;
using FieldObject = std::array<uint8_t, FIELD_OBJECT_SIZE>;

constexpr AttributeObject attributeObject(GledType type) {
  return {GLED_MARKER, 0x04, type, 0x03, GLED_MARKER};
}
// Flags 0x6E and the format byte of the sub-type, as the Memo application writes them.
constexpr FieldObject fieldObject(GledFieldType subType) {
  constexpr uint8_t FORMAT_BYTE[] = {0x07, 0x06, 0x04, 0x0F};
  return {GLED_MARKER, 0x07, GLED_FIELD, 0x6E, subType, FORMAT_BYTE[subType], 0x06, GLED_MARKER};
}

// The last object read. An object takes at most 256 bytes; a 0x00 follows the last byte read.
constexpr int GLED_BUFFER_SIZE = 257;
struct GledObject {
  uint8_t bytes[GLED_BUFFER_SIZE];  // from the marker on; bytes not read are 0x00
  int size;                         // bytes taken from the stream, the marker included
  bool hasType;                     // false for a length byte of 0 or 1: no type byte
  bool truncated;                   // the input ended inside the object
  int clearFrom;  // the bytes from this offset on are 0x00; code that writes past size moves it
};
extern GledObject ObjectBuffer;

// Called right after a GLED_MARKER was read: reads the length byte L and L-1 further bytes
// into ObjectBuffer (cleared first) and returns the type at offset 2. A length byte of 0 or 1
// consumes only itself and the object has no type (hasType false). An input that ends inside
// the object sets truncated; the bytes it lacks stay 0x00. Never reads past the buffer.
// take(dest, n) copies up to n bytes of the input to dest and returns how many it had (fewer
// only at the end).
template <typename Take>
[[nodiscard]] GledType readGledObjectFrom(Take take) {
  GledObject& o = ObjectBuffer;
  o.bytes[0] = GLED_MARKER;
  o.size = 1;
  o.hasType = false;
  o.truncated = false;
  // Only the bytes that the last object left behind its own are cleared, once the new object's
  // bytes are in: most objects are as short as the one before.
  const auto clearRest = [](GledObject& object) {
    if (object.clearFrom > object.size) {
      std::memset(object.bytes + object.size, 0,
                  static_cast<size_t>(object.clearFrom - object.size));
    }
    object.clearFrom = object.size;
  };

  if (take(o.bytes + GLED_OFFSET_LENGTH, 1) == 0) {
    o.truncated = true;
    clearRest(o);
    return GLED_SETTINGS;
  }
  const uint8_t length = o.bytes[GLED_OFFSET_LENGTH];
  o.size = 2;
  if (length < 2) {
    clearRest(o);
    return GLED_SETTINGS;
  }

  // L-1 more bytes: offsets 2 to L. At most 254, so the 0x00 after them, at offset L+1 <= 256,
  // stays in the buffer.
  const size_t wanted = length - 1u;
  const size_t got = take(o.bytes + GLED_OFFSET_TYPE, wanted);
  o.size += static_cast<int>(got);
  o.truncated = got < wanted;
  o.hasType = got > 0;
  clearRest(o);
  return static_cast<GledType>(o.bytes[GLED_OFFSET_TYPE]);
}

// Header and footer texts of a preamble: at most 99 bytes (PAGE_TEXT_SIZE with the 0x00 that
// ends a shorter one), with NUL_PLACEHOLDER for each 0x00 of an embedded field.
constexpr int PAGE_TEXT_SIZE = 100;

// Writes the 325-byte preamble: settings, page header and page footer from the two texts.
// False when the sink failed.
[[nodiscard]] bool writeMemoPreamble(Sink& out, const uint8_t* header, const uint8_t* footer);
