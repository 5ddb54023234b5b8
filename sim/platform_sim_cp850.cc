/*
 * Maps single characters between code page 850 and Unicode, and builds a whole-string UTF-8
 * conversion on top. Bytes below 0x80 pass through unchanged in both directions; the upper half
 * goes through one shared table, indexed forwards and searched backwards, so the two directions
 * cannot disagree. The base letters come from a separate table in the same byte order. Nothing
 * here keeps state between calls.
 */
#include "sim/platform_sim_cp850.h"

#include <array>

#include "convert/cp850.h"

namespace {

// The letter each accented letter of the upper half is made from, 0 for the rest.
constexpr std::array<char, 128> BASE_LETTERS = {
    'C', 'u', 'e', 'a', 'a', 'a', 'a', 'c', 'e', 'e', 'e', 'i', 'i', 'i', 'A', 'A',  // 8_
    'E', 0,   0,   'o', 'o', 'o', 'u', 'u', 'y', 'O', 'U', 0,   0,   0,   0,   0,    // 9_
    'a', 'i', 'o', 'u', 'n', 'N', 0,   0,   0,   0,   0,   0,   0,   0,   0,   0,    // A_
    0,   0,   0,   0,   0,   'A', 'A', 'A', 0,   0,   0,   0,   0,   0,   0,   0,    // B_
    0,   0,   0,   0,   0,   0,   'a', 'A', 0,   0,   0,   0,   0,   0,   0,   0,    // C_
    0,   0,   'E', 'E', 'E', 0,   'I', 'I', 'I', 0,   0,   0,   0,   0,   'I', 0,    // D_
    'O', 0,   'O', 'O', 'o', 'O', 0,   0,   0,   'U', 'U', 'U', 'y', 'Y', 0,   0,    // E_
    0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,    // F_
};

}  // namespace

uint16_t cp850ToUnicode(uint8_t character) {
  return character < 0x80 ? character : CP850_UPPER_HALF[character - 0x80];
}

int unicodeToCp850(uint32_t codePoint) {
  if (codePoint < 0x80) return static_cast<int>(codePoint);
  for (size_t i = 0; i < CP850_UPPER_HALF.size(); ++i) {
    if (CP850_UPPER_HALF[i] == codePoint) return static_cast<int>(0x80 + i);
  }
  return -1;
}

// Plain ASCII letters also give 0, so a caller must handle them itself; 0x82 reads entry 2, 'e'.
uint8_t cp850BaseLetter(uint8_t character) {
  return character < 0x80 ? 0 : static_cast<uint8_t>(BASE_LETTERS[character - 0x80]);
}

bool utf8ToCp850(const std::string& text, std::string* out) {
  // Cleared before text is read, so the two must not be the same string. A later failure leaves
  // the characters converted so far.
  out->clear();
  size_t i = 0;
  while (i < text.size()) {
    const uint8_t lead = static_cast<uint8_t>(text[i]);
    uint32_t codePoint = 0;
    size_t more = 0;
    if (lead < 0x80) {
      codePoint = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      codePoint = lead & 0x1F;
      more = 1;
    } else if ((lead & 0xF0) == 0xE0) {
      codePoint = lead & 0x0F;
      more = 2;
    } else if ((lead & 0xF8) == 0xF0) {
      codePoint = lead & 0x07;
      more = 3;
    } else {
      return false;
    }
    // Keeps the continuation loop within the string; with more at 0 it never fails.
    if (i + more >= text.size()) return false;  // cut short
    for (size_t k = 1; k <= more; ++k) {
      const uint8_t next = static_cast<uint8_t>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      // Each continuation byte adds six low bits: C3 A9 starts as 3 and becomes 0xE9.
      codePoint = (codePoint << 6) | (next & 0x3F);
    }
    // Overlong forms are malformed.
    static constexpr uint32_t LEAST[4] = {0, 0x80, 0x800, 0x10000};
    // C0 80 decodes to 0, below the two-byte minimum 0x80, and is refused.
    if (codePoint < LEAST[more]) return false;
    const int byte = unicodeToCp850(codePoint);
    if (byte < 0) return false;
    out->push_back(static_cast<char>(byte));
    i += more + 1;
  }
  return true;
}
