/*
 * Turns hex text into the bytes it names and bytes back into spaced hex, so that hex(toHex(b))
 * gives b again.
 */
#include "testing/bytes.h"

#include <cstdio>

std::string hex(const std::string& text) {
  std::string bytes;
  int nibbles = 0;
  int value = 0;
  for (char c : text) {
    int digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else {
      continue;
    }
    value = value * 16 + digit;
    // "4 1" also makes one byte, 4 * 16 + 1 = 65; a lone last digit adds none.
    if (++nibbles == 2) {
      bytes.push_back(static_cast<char>(value));
      nibbles = 0;
      value = 0;
    }
  }
  return bytes;
}

std::string toHex(const std::string& bytes) {
  std::string out;
  char pair[4];
  for (unsigned char b : bytes) {
    std::snprintf(pair, sizeof pair, "%02X", b);
    if (!out.empty()) out.push_back(' ');
    out += pair;
  }
  return out;
}
