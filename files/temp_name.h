// The temporary name of a regular output, the same on every system: ".NAME.kalven-XXXXXX" in the
// output's own folder, NAME the output's own name and XXXXXX six random letters and digits. The
// name is built in the system's units of a name (bytes on POSIX, UTF-16 units on Windows) and
// NAME is cut, never inside a character, so that the whole fits in one name of the folder
// wherever the output's own name does.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

inline constexpr size_t TEMP_RANDOM_LETTERS = 6;
inline constexpr std::string_view TEMP_MARK = ".kalven-";

// A unit that continues the character before it: a UTF-8 continuation byte, or the low half of
// a UTF-16 surrogate pair.
constexpr bool continuesCharacter(char unit) {
  return (static_cast<unsigned char>(unit) & 0xC0) == 0x80;
}
constexpr bool continuesCharacter(wchar_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// ".OWN.kalven-XXXXXX" for the output's own name own, within limit units (a name in a folder);
// the last TEMP_RANDOM_LETTERS units are 'X', for the caller to fill anew at each try.
template <typename Char>
std::basic_string<Char> temporaryName(std::basic_string_view<Char> own, size_t limit) {
  const size_t room = limit - 1 - TEMP_MARK.size() - TEMP_RANDOM_LETTERS;
  size_t keep = own.size() < room ? own.size() : room;
  while (keep > 0 && keep < own.size() && continuesCharacter(own[keep])) --keep;
  std::basic_string<Char> name(1, Char('.'));
  name.append(own.substr(0, keep));
  for (char c : TEMP_MARK) name.push_back(Char(c));
  name.append(TEMP_RANDOM_LETTERS, Char('X'));
  return name;
}
