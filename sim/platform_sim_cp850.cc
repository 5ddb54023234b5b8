#include "sim/platform_sim_cp850.h"

#include <array>

namespace {

// The upper half of code page 850; the lower half is ASCII.
constexpr std::array<uint16_t, 128> UPPER_HALF = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0,  // B0
    0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4,  // C8
    0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE,  // D0
    0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,  // D8
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE,  // E0
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4,  // E8
    0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8,  // F0
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,  // F8
};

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
  return character < 0x80 ? character : UPPER_HALF[character - 0x80];
}

int unicodeToCp850(uint32_t codePoint) {
  if (codePoint < 0x80) return static_cast<int>(codePoint);
  for (size_t i = 0; i < UPPER_HALF.size(); ++i) {
    if (UPPER_HALF[i] == codePoint) return static_cast<int>(0x80 + i);
  }
  return -1;
}

uint8_t cp850BaseLetter(uint8_t character) {
  return character < 0x80 ? 0 : static_cast<uint8_t>(BASE_LETTERS[character - 0x80]);
}

bool utf8ToCp850(const std::string& text, std::string* out) {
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
    if (i + more >= text.size()) return false;  // cut short
    for (size_t k = 1; k <= more; ++k) {
      const uint8_t next = static_cast<uint8_t>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      codePoint = (codePoint << 6) | (next & 0x3F);
    }
    // Overlong forms are malformed.
    static constexpr uint32_t LEAST[4] = {0, 0x80, 0x800, 0x10000};
    if (codePoint < LEAST[more]) return false;
    const int byte = unicodeToCp850(codePoint);
    if (byte < 0) return false;
    out->push_back(static_cast<char>(byte));
    i += more + 1;
  }
  return true;
}
