// Bytes written and shown as hex, for fixtures and failure messages.
#pragma once
#include <string>

// "FF 04 21 03 FF" -> those five bytes; spaces and line breaks between bytes are ignored.
std::string hex(const std::string& text);
// The bytes as upper-case hex pairs separated by spaces, for readable failures.
std::string toHex(const std::string& bytes);
