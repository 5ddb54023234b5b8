// The program's start on Windows: the arguments come from the wide command line, each turned
// into UTF-8 once here, so that names with any letters reach the program whole; the standard
// streams are made binary, so that the console text is the same bytes as on other systems.
#include <fcntl.h>
#include <io.h>
#include <windows.h>
// After windows.h, which it builds on.
#include <shellapi.h>

#include <cstdio>
#include <string>
#include <vector>

#include "files/files.h"

namespace {

// The converted arguments, and the array the program reads them from.
std::vector<std::string> ArgumentTexts;
std::vector<char*> ArgumentPointers;

std::string utf8(const wchar_t* text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return std::string();
  std::string bytes(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, bytes.data(), size, nullptr, nullptr);
  bytes.resize(static_cast<size_t>(size - 1));
  return bytes;
}

}  // namespace

char** programArguments(int* argc, char** argv) {
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return argv;
  ArgumentTexts.clear();
  for (int i = 0; i < count; ++i) ArgumentTexts.push_back(utf8(wide[i]));
  LocalFree(wide);
  ArgumentPointers.clear();
  for (std::string& text : ArgumentTexts) ArgumentPointers.push_back(text.data());
  ArgumentPointers.push_back(nullptr);
  *argc = count;
  return ArgumentPointers.data();
}
