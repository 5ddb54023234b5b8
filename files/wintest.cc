// Checks of the Windows files of a conversion (files/windows.cc), run under wine by
// tools/test_windows.sh in an empty folder: names with non-ASCII letters, binary streams, same
// file by volume and file index, the delete-on-close staging file in the temporary folder, and
// the output written aside and put in place, or left as it was. Prints each failed check and
// ends with status 1 when any failed.
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "files/files.h"

namespace {

int Failures = 0;

void check(bool ok, const char* what) {
  if (!ok) {
    std::printf("FAILED: %s\n", what);
    ++Failures;
  }
}

std::wstring wide(const char* utf8) {
  wchar_t buffer[MAX_PATH];
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, buffer, MAX_PATH);
  return n > 0 ? std::wstring(buffer) : std::wstring();
}

void writeFile(const char* name, const std::string& bytes) {
  std::FILE* f = _wfopen(wide(name).c_str(), L"wb");
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

// The whole file; "<none>" when it cannot be opened.
std::string readFile(const char* name) {
  std::FILE* f = _wfopen(wide(name).c_str(), L"rb");
  if (f == nullptr) return "<none>";
  std::string bytes;
  int c;
  while ((c = std::fgetc(f)) != EOF) bytes.push_back(static_cast<char>(c));
  std::fclose(f);
  return bytes;
}

std::string readStream(std::FILE* f) {
  std::string bytes;
  int c;
  while ((c = std::fgetc(f)) != EOF) bytes.push_back(static_cast<char>(c));
  return bytes;
}

// How many files in folder match pattern (such as L".*.kalven-*").
int countFiles(const std::wstring& folder, const wchar_t* pattern) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((folder + pattern).c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return 0;
  int n = 0;
  do ++n;
  while (FindNextFileW(search, &found));
  FindClose(search);
  return n;
}

// Bytes a text-mode stream would change: CR LF, a lone LF, Ctrl-Z, and a byte above 0x7F.
const std::string BINARY(
    "a\r\nb\nc\x1A"
    "d\xFF\r",
    10);
// "Brief-äöü-€.doc" in UTF-8.
const char NON_ASCII[] = "Brief-\xC3\xA4\xC3\xB6\xC3\xBC-\xE2\x82\xAC.doc";

void checkInput() {
  writeFile(NON_ASCII, BINARY);
  int error = 0;
  std::FILE* in = fileOpenInput(NON_ASCII, &error);
  check(in != nullptr, "input of a non-ASCII name opens");
  if (in != nullptr) {
    check(readStream(in) == BINARY, "input is read as binary bytes");
    std::fclose(in);
  }
  error = 0;
  check(fileOpenInput("nothere.doc", &error) == nullptr && error == ENOENT,
        "a missing input is refused with ENOENT");
  CreateDirectoryW(L"folder", nullptr);
  error = 0;
  check(fileOpenInput("folder", &error) == nullptr && error != 0, "a folder is refused as input");
  error = 0;
  check(fileOpenInput("bad\xFF.doc", &error) == nullptr && error != 0,
        "a name that is no UTF-8 is refused");
}

void checkSameFile() {
  writeFile("one.rtf", "1");
  writeFile("two.rtf", "2");
  check(fileSameFile("one.rtf", "one.rtf"), "a name is the same file as itself");
  check(fileSameFile("one.rtf", "folder\\..\\ONE.RTF"), "another spelling is the same file");
  check(!fileSameFile("one.rtf", "two.rtf"), "two files are not the same file");
  check(!fileSameFile("one.rtf", "nothere.rtf"), "a missing name is not the same file");
  if (CreateHardLinkW(wide("link-\xC3\xA9.rtf").c_str(), L"one.rtf", nullptr)) {
    check(fileSameFile("one.rtf", "link-\xC3\xA9.rtf"), "a hard link is the same file");
  } else {
    std::printf("skipped: no hard links here\n");
  }
}

void checkStaging() {
  wchar_t temporary[MAX_PATH + 1];
  CreateDirectoryW(L"tmp", nullptr);
  GetFullPathNameW(L"tmp\\", MAX_PATH, temporary, nullptr);
  SetEnvironmentVariableW(L"TMP", temporary);
  SetEnvironmentVariableW(L"TEMP", temporary);
  int error = 0;
  std::FILE* staging = fileOpenStaging(&error);
  check(staging != nullptr, "a staging file opens");
  if (staging == nullptr) return;
  check(countFiles(temporary, L"kalven-body-*") == 1,
        "the staging file is in the temporary folder");
  check(std::fwrite(BINARY.data(), 1, BINARY.size(), staging) == BINARY.size(),
        "the staging file is written");
  check(std::fseek(staging, 0, SEEK_SET) == 0, "the staging file is rewound");
  check(readStream(staging) == BINARY, "the staging file reads back binary bytes");
  std::fclose(staging);
  check(countFiles(temporary, L"kalven-body-*") == 0, "the staging file is gone once closed");
}

void checkOutput() {
  int error = 0;
  OutputFile out;
  // A new output of a non-ASCII name, in a folder of its own.
  CreateDirectoryW(L"sub", nullptr);
  const std::string name = std::string("sub\\") + NON_ASCII;
  check(outputOpen(out, name.c_str(), &error), "a new output opens");
  check(countFiles(L"sub\\", (L"." + wide(NON_ASCII) + L".kalven-??????").c_str()) == 1,
        "the output is written aside in its folder, as .NAME.kalven-XXXXXX");
  check(countFiles(wide("sub\\").c_str(), wide(NON_ASCII).c_str()) == 0,
        "the new output has no name until committed");
  std::fwrite(BINARY.data(), 1, BINARY.size(), out.stream);
  check(outputCommit(out, &error), "the new output is committed");
  check(readFile(name.c_str()) == BINARY, "the committed output holds binary bytes");
  check(countFiles(L"sub\\", L".*.kalven-*") == 0, "no temporary file after a commit");

  // A name of 250 characters: the temporary one is cut to stay within 255.
  const std::string longName = std::string(246, 'n') + ".rtf";
  check(outputOpen(out, longName.c_str(), &error), "an output of a long name opens");
  check(countFiles(L"", (L"." + std::wstring(240, L'n') + L".kalven-??????").c_str()) == 1,
        "the temporary name beside a long name is cut to 255 characters");
  std::fputs("long", out.stream);
  check(outputCommit(out, &error), "the output of a long name is committed");
  check(readFile(longName.c_str()) == "long", "the output of a long name is in place");

  // A path longer than MAX_PATH: a folder of 200 letters, a file of 100. Wine has no such
  // limit, so under wine this shows only that the \\?\ form of the long name works.
  const std::string deepFolder(200, 'd');
  const std::string deep = deepFolder + "\\" + std::string(96, 'f') + ".rtf";
  wchar_t here[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, here);
  CreateDirectoryW((L"\\\\?\\" + std::wstring(here) + L"\\" + wide(deepFolder.c_str())).c_str(),
                   nullptr);
  check(outputOpen(out, deep.c_str(), &error), "an output of a path beyond MAX_PATH opens");
  std::fputs("deep", out.stream);
  check(outputCommit(out, &error), "an output of a path beyond MAX_PATH is committed");
  std::FILE* deepInput = fileOpenInput(deep.c_str(), &error);
  check(deepInput != nullptr, "an input of a path beyond MAX_PATH opens");
  if (deepInput != nullptr) {
    check(readStream(deepInput) == "deep", "the path beyond MAX_PATH holds the output");
    std::fclose(deepInput);
  }
  check(fileSameFile(deep.c_str(), deep.c_str()), "a path beyond MAX_PATH is the same file");

  // An existing output: left as it was when aborted, replaced when committed.
  writeFile("old.rtf", "old");
  check(outputOpen(out, "old.rtf", &error), "an existing output opens");
  std::fputs("new", out.stream);
  outputAbort(out);
  check(readFile("old.rtf") == "old", "an aborted output leaves the old file as it was");
  check(countFiles(L"", L".*.kalven-*") == 0, "no temporary file after an abort");
  check(outputOpen(out, "old.rtf", &error), "an existing output opens again");
  std::fputs("new", out.stream);
  check(readFile("old.rtf") == "old", "the old file stays until the commit");
  check(outputCommit(out, &error), "the replacement is committed");
  check(readFile("old.rtf") == "new", "the committed output replaces the old file");
  check(countFiles(L"", L".*.kalven-*") == 0, "no temporary file after a replacement");

  // A read-only output is refused before anything is written.
  writeFile("locked.rtf", "locked");
  SetFileAttributesW(L"locked.rtf", FILE_ATTRIBUTE_READONLY);
  error = 0;
  const bool lockedOpened = outputOpen(out, "locked.rtf", &error);
  if (lockedOpened) outputAbort(out);
  check(!lockedOpened && error == EACCES, "a read-only output is refused with EACCES");
  check(readFile("locked.rtf") == "locked", "a read-only output is left as it was");
  check(countFiles(L"", L".*.kalven-*") == 0, "no temporary file beside a read-only output");
  SetFileAttributesW(L"locked.rtf", FILE_ATTRIBUTE_NORMAL);

  // A device is written directly.
  check(outputOpen(out, "NUL", &error), "the NUL device opens as output");
  std::fputs("gone", out.stream);
  check(outputCommit(out, &error), "the NUL device is committed");
  check(countFiles(L"", L".*.kalven-*") == 0, "no temporary file for a device");

  error = 0;
  check(!outputOpen(out, "nofolder\\out.rtf", &error) && error == ENOENT,
        "an output in a missing folder is refused with ENOENT");
  check(!outputOpen(out, "folder", &error), "a folder is refused as output");
}

}  // namespace

int main(int argc, char** argv) {
  programArguments(&argc, argv);
  checkInput();
  checkSameFile();
  checkStaging();
  checkOutput();
  std::printf("%s: %d failed\n", Failures ? "FAILED" : "passed", Failures);
  return Failures ? 1 : 0;
}
