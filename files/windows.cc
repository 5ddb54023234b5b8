// The files of a conversion on Windows. Names are UTF-8 bytes, turned into wide names for the
// system; long ones are made absolute with the \\?\ prefix, so that no MAX_PATH limit applies.
// Same-file detection compares volume serial numbers and file indexes; the staging file is a
// delete-on-close file "kalven-body-XXXXXX" in the user's temporary folder; a regular output is
// written as ".NAME.kalven-XXXXXX" in the output's folder (NAME the output's own name, cut so that
// the whole stays within 255 characters; six random letters and digits), as on other systems,
// and put in place with ReplaceFileW (an existing output, whose attributes and permissions it
// keeps) or MoveFileExW (a new one). While it exists, Ctrl-C, Ctrl-Break and closing the console
// remove it before the program ends.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>

#include "files/files.h"
#include "files/temp_name.h"

namespace {

// Names at least this long get the \\?\ form, leaving room for the temporary name's suffix.
constexpr size_t LONG_NAME = MAX_PATH - 40;
constexpr int NAME_ATTEMPTS = 100;
constexpr size_t NAME_LIMIT = 255;  // characters (UTF-16 units) of one name in a folder
constexpr DWORD SHARE_ALL = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// Exit statuses after Ctrl-C or Ctrl-Break, and after the console is closed: 128 + the number
// of the POSIX signal that stands for each.
constexpr UINT EXIT_INTERRUPTED = 128 + 2;
constexpr UINT EXIT_HUNG_UP = 128 + 1;

int errnoFor(DWORD code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
      return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    case ERROR_INVALID_NAME:
    case ERROR_DIRECTORY:
      return EINVAL;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    default:
      return EIO;
  }
}

bool fail(int* error, DWORD code) {
  *error = errnoFor(code);
  return false;
}

// The wide name of a UTF-8 name; false (with *error) when it is no UTF-8 or cannot be made whole.
bool wideName(const char* name, std::wstring* wide, int* error) {
  if (*name == '\0') {
    *error = ENOENT;
    return false;
  }
  const int size = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name, -1, nullptr, 0);
  if (size <= 0) {
    *error = EILSEQ;
    return false;
  }
  wide->assign(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name, -1, wide->data(), size);
  wide->resize(static_cast<size_t>(size - 1));
  if (wide->size() < LONG_NAME || wide->compare(0, 4, L"\\\\?\\") == 0) return true;
  const DWORD length = GetFullPathNameW(wide->c_str(), 0, nullptr, nullptr);
  if (length == 0) return fail(error, GetLastError());
  std::wstring full(length, L'\0');
  const DWORD written = GetFullPathNameW(wide->c_str(), length, full.data(), nullptr);
  if (written == 0 || written >= length) return fail(error, GetLastError());
  full.resize(written);
  if (full.compare(0, 2, L"\\\\") == 0) {
    *wide = L"\\\\?\\UNC\\" + full.substr(2);  // \\server\share\...
  } else {
    *wide = L"\\\\?\\" + full;
  }
  return true;
}

std::FILE* streamOf(HANDLE handle, int flags, const char* mode, int* error) {
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), flags | _O_BINARY);
  if (fd < 0) {
    *error = errno;
    CloseHandle(handle);
    return nullptr;
  }
  std::FILE* stream = _fdopen(fd, mode);
  if (stream == nullptr) {
    *error = errno;
    _close(fd);
  }
  return stream;
}

// TEMP_RANDOM_LETTERS letters and digits, others at each call.
std::wstring randomLetters() {
  static const wchar_t LETTERS[] = L"abcdefghijklmnopqrstuvwxyz0123456789";
  static uint64_t State = 0;
  if (State == 0) {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    State = static_cast<uint64_t>(now.QuadPart) ^ (uint64_t{GetCurrentProcessId()} << 40);
  }
  std::wstring letters;
  for (size_t i = 0; i < TEMP_RANDOM_LETTERS; ++i) {
    State = State * 6364136223846793005u + 1442695040888963407u;
    letters.push_back(LETTERS[(State >> 33) % (sizeof LETTERS / sizeof LETTERS[0] - 1)]);
  }
  return letters;
}

// Creates a file of a fresh name folder + prefix + random letters, exclusively.
HANDLE createFresh(const std::wstring& folder, const std::wstring& prefix, DWORD access,
                   DWORD share, DWORD flags, std::wstring* name) {
  for (int attempt = 0; attempt < NAME_ATTEMPTS; ++attempt) {
    *name = folder + prefix + randomLetters();
    HANDLE handle = CreateFileW(name->c_str(), access, share, nullptr, CREATE_NEW, flags, nullptr);
    if (handle != INVALID_HANDLE_VALUE) return handle;
    const DWORD code = GetLastError();
    if (code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS) {
      SetLastError(code);
      return INVALID_HANDLE_VALUE;
    }
  }
  SetLastError(ERROR_FILE_EXISTS);
  return INVALID_HANDLE_VALUE;
}

// The folder part of a name, its last separator included; empty for the current folder.
std::wstring folderOf(const std::wstring& name) {
  const size_t slash = name.find_last_of(L"\\/");
  if (slash != std::wstring::npos) return name.substr(0, slash + 1);
  if (name.size() >= 2 && name[1] == L':') return name.substr(0, 2);  // "C:out.rtf"
  return std::wstring();
}

// The start of the temporary name beside the output target: ".NAME.kalven-" (files/temp_name.h),
// the random letters to follow.
std::wstring temporaryPrefix(const std::wstring& target) {
  const std::wstring own = target.substr(folderOf(target).size());
  std::wstring name = temporaryName<wchar_t>(own, NAME_LIMIT);
  name.resize(name.size() - TEMP_RANDOM_LETTERS);
  return name;
}

// The name a file's handle has in the end, links followed; the given name when none is known.
std::wstring finalName(HANDLE handle, const std::wstring& given) {
  const DWORD length = GetFinalPathNameByHandleW(handle, nullptr, 0, VOLUME_NAME_DOS);
  if (length == 0) return given;
  std::wstring name(length, L'\0');
  const DWORD written = GetFinalPathNameByHandleW(handle, name.data(), length, VOLUME_NAME_DOS);
  if (written == 0 || written >= length) return given;
  name.resize(written);
  return name;
}

// A regular output on its way: where it goes, and the temporary file that holds it until then.
struct StagedOutput {
  std::wstring target;
  std::wstring temporary;
  bool replaces = false;  // an output of the name exists
};

// The stream of the temporary file while it is open (one output at a time).
std::FILE* StagedStream = nullptr;

// The temporary file of the conversion under way, removed when the console interrupts it.
CRITICAL_SECTION PendingLock;
const std::wstring* PendingTemporary = nullptr;

BOOL WINAPI removePendingOnInterrupt(DWORD event) {
  EnterCriticalSection(&PendingLock);
  if (PendingTemporary == nullptr) {
    LeaveCriticalSection(&PendingLock);
    return FALSE;  // the system's own handling
  }
  DeleteFileW(PendingTemporary->c_str());  // gone once the process's handles are closed
  const bool interrupted = event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT;
  ExitProcess(interrupted ? EXIT_INTERRUPTED : EXIT_HUNG_UP);
}

void setPending(const std::wstring* temporary) {
  static bool Installed = false;
  if (!Installed) {
    InitializeCriticalSection(&PendingLock);
    SetConsoleCtrlHandler(removePendingOnInterrupt, TRUE);
    Installed = true;
  }
  EnterCriticalSection(&PendingLock);
  PendingTemporary = temporary;
  LeaveCriticalSection(&PendingLock);
}

}  // namespace

std::FILE* fileOpenInput(const char* name, int* error) {
  std::wstring wide;
  if (!wideName(name, &wide, error)) return nullptr;
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    *error = EISDIR;
    return nullptr;
  }
  HANDLE handle = CreateFileW(wide.c_str(), GENERIC_READ, SHARE_ALL, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    fail(error, GetLastError());
    return nullptr;
  }
  return streamOf(handle, _O_RDONLY, "rb", error);
}

bool fileSameFile(const char* first, const char* second) {
  BY_HANDLE_FILE_INFORMATION info[2];
  const char* names[2] = {first, second};
  for (int i = 0; i < 2; ++i) {
    std::wstring wide;
    int error = 0;
    if (!wideName(names[i], &wide, &error)) return false;
    HANDLE handle = CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES, SHARE_ALL, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    const bool known = GetFileInformationByHandle(handle, &info[i]) != 0;
    CloseHandle(handle);
    if (!known) return false;
  }
  return info[0].dwVolumeSerialNumber == info[1].dwVolumeSerialNumber &&
         info[0].nFileIndexHigh == info[1].nFileIndexHigh &&
         info[0].nFileIndexLow == info[1].nFileIndexLow;
}

// Both slashes separate a name's parts, and a drive letter stands before them ("C:out.rtf").
const char* fileOwnName(const char* name) {
  const char* own = name;
  if (name[0] != '\0' && name[1] == ':') own = name + 2;
  for (const char* at = own; *at != '\0'; ++at) {
    if (*at == '/' || *at == '\\') own = at + 1;
  }
  return own;
}

bool fileIsFolder(const char* name) {
  std::wstring wide;
  int error = 0;
  if (!wideName(name, &wide, &error)) return false;
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

namespace {

// True when name is the file on disk that the standard stream `which` was opened on.
bool isStandardStreamFile(DWORD which, const char* name) {
  HANDLE stream = GetStdHandle(which);
  BY_HANDLE_FILE_INFORMATION streamInfo;
  if (stream == INVALID_HANDLE_VALUE || stream == nullptr ||
      GetFileType(stream) != FILE_TYPE_DISK || !GetFileInformationByHandle(stream, &streamInfo)) {
    return false;
  }
  std::wstring wide;
  int error = 0;
  if (!wideName(name, &wide, &error)) return false;
  HANDLE handle = CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES, SHARE_ALL, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info;
  const bool known = GetFileInformationByHandle(handle, &info) != 0;
  CloseHandle(handle);
  return known && info.dwVolumeSerialNumber == streamInfo.dwVolumeSerialNumber &&
         info.nFileIndexHigh == streamInfo.nFileIndexHigh &&
         info.nFileIndexLow == streamInfo.nFileIndexLow;
}

}  // namespace

bool fileIsStandardOutput(const char* name) {
  return isStandardStreamFile(STD_OUTPUT_HANDLE, name);
}

bool fileIsOnStandardStream(StandardStream stream, const char* name) {
  return isStandardStreamFile(stream == STANDARD_INPUT ? STD_INPUT_HANDLE : STD_OUTPUT_HANDLE,
                              name);
}

std::FILE* fileOpenStandardInput(int* error) {
  const int fd = _dup(_fileno(stdin));
  if (fd < 0) {
    *error = errno;
    return nullptr;
  }
  _setmode(fd, _O_BINARY);
  std::FILE* stream = _fdopen(fd, "rb");
  if (stream == nullptr) {
    *error = errno;
    _close(fd);
  }
  return stream;
}

bool fileCanSeek(std::FILE* stream) {
  const int fd = _fileno(stream);
  return fd >= 0 && GetFileType(reinterpret_cast<HANDLE>(_get_osfhandle(fd))) == FILE_TYPE_DISK;
}

// The C library's streams are read through their buffers.
size_t fileRead(std::FILE* stream, void* bytes, size_t size) {
  return std::fread(bytes, 1, size, stream);
}

std::FILE* fileOpenStaging(int* error) {
  wchar_t folder[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
  if (length == 0 || length > MAX_PATH) {
    fail(error, GetLastError());
    return nullptr;
  }
  std::wstring name;
  HANDLE handle = createFresh(folder, L"kalven-body-", GENERIC_READ | GENERIC_WRITE, 0,
                              FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, &name);
  if (handle == INVALID_HANDLE_VALUE) {
    fail(error, GetLastError());
    return nullptr;
  }
  return streamOf(handle, _O_RDWR, "w+b", error);
}

bool outputOpen(OutputFile& output, const char* name, int* error) {
  output = OutputFile{};
  std::wstring wide;
  if (!wideName(name, &wide, error)) return false;
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    *error = EISDIR;
    return false;
  }
  // A read-only file may not be written, nor replaced, by anybody (administrators too).
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
    *error = EACCES;
    return false;
  }
  auto staged = new StagedOutput{wide, std::wstring(), false};
  // Opening an existing output for writing, without changing it, shows that the user may
  // write it and whether it is a file or a device.
  HANDLE existing = CreateFileW(wide.c_str(), GENERIC_WRITE, SHARE_ALL, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
  if (existing != INVALID_HANDLE_VALUE) {
    if (GetFileType(existing) != FILE_TYPE_DISK) {  // a device (NUL, CON) or a pipe
      delete staged;
      output.stream = streamOf(existing, _O_WRONLY, "wb", error);
      return output.stream != nullptr;
    }
    staged->target = finalName(existing, wide);
    staged->replaces = true;
    CloseHandle(existing);
  } else if (GetLastError() != ERROR_FILE_NOT_FOUND) {
    delete staged;
    return fail(error, GetLastError());
  }
  HANDLE handle =
      createFresh(folderOf(staged->target), temporaryPrefix(staged->target), GENERIC_WRITE,
                  FILE_SHARE_DELETE, FILE_ATTRIBUTE_NORMAL, &staged->temporary);
  if (handle == INVALID_HANDLE_VALUE) {
    delete staged;
    return fail(error, GetLastError());
  }
  setPending(&staged->temporary);
  output.stream = streamOf(handle, _O_WRONLY, "wb", error);
  if (output.stream == nullptr) {
    setPending(nullptr);
    DeleteFileW(staged->temporary.c_str());
    delete staged;
    return false;
  }
  StagedStream = output.stream;
  output.state = staged;
  return true;
}

bool outputOpenStandard(OutputFile& output, int* error) {
  output = OutputFile{};
  const int fd = _dup(_fileno(stdout));
  if (fd < 0) {
    *error = errno;
    return false;
  }
  _setmode(fd, _O_BINARY);
  output.stream = _fdopen(fd, "wb");
  if (output.stream == nullptr) {
    *error = errno;
    _close(fd);
    return false;
  }
  return true;
}

// The input is read as the conversion asks.
void fileReadAhead(std::FILE*) {}

// Only the temporary file of a replaced output is written at an offset (through the C library's
// seeks, and back to the end); a device, a pipe and standard output are written in order.
bool fileCanWriteAt(std::FILE* stream) { return stream != nullptr && stream == StagedStream; }

bool fileWriteAt(std::FILE* stream, uint64_t offset, const void* bytes, size_t size) {
  if (!fileCanWriteAt(stream) || offset > uint64_t{INT64_MAX}) return false;
  const __int64 end = _ftelli64(stream);
  if (end < 0 || std::fflush(stream) != 0 ||
      _fseeki64(stream, static_cast<__int64>(offset), SEEK_SET) != 0) {
    return false;
  }
  const bool written = std::fwrite(bytes, 1, size, stream) == size && std::fflush(stream) == 0;
  return _fseeki64(stream, end, SEEK_SET) == 0 && written;
}

bool outputCommit(OutputFile& output, int* error) {
  std::FILE* stream = output.stream;
  auto staged = static_cast<StagedOutput*>(output.state);
  output = OutputFile{};
  if (stream == StagedStream) StagedStream = nullptr;
  if (stream == nullptr) return true;
  bool ok = std::fflush(stream) == 0 && !std::ferror(stream);
  if (!ok) *error = errno != 0 ? errno : EIO;
  if (ok && staged != nullptr) {
    HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    if (!FlushFileBuffers(handle)) ok = fail(error, GetLastError());
  }
  if (std::fclose(stream) != 0 && ok) {
    *error = errno;
    ok = false;
  }
  if (staged == nullptr) return ok;
  if (ok) {
    const wchar_t* target = staged->target.c_str();
    const wchar_t* temporary = staged->temporary.c_str();
    bool placed = false;
    if (staged->replaces) {
      placed = ReplaceFileW(target, temporary, nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                            nullptr) != 0;
      // The old output went away meanwhile: the new one simply takes its name.
      if (!placed && GetLastError() != ERROR_FILE_NOT_FOUND) ok = fail(error, GetLastError());
    }
    if (ok && !placed) {
      placed = MoveFileExW(temporary, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
      if (!placed) ok = fail(error, GetLastError());
    }
  }
  if (!ok) DeleteFileW(staged->temporary.c_str());
  setPending(nullptr);
  delete staged;
  return ok;
}

int outputAbort(OutputFile& output) {
  auto staged = static_cast<StagedOutput*>(output.state);
  // The C library's streams keep no reason of their own: a stream that failed leaves it in
  // errno, where the conversion, which stops at a failed write, does not change it.
  const int reason = output.stream != nullptr && std::ferror(output.stream) ? errno : 0;
  if (output.stream == StagedStream) StagedStream = nullptr;
  if (output.stream != nullptr) std::fclose(output.stream);
  output = OutputFile{};
  if (staged != nullptr) {
    DeleteFileW(staged->temporary.c_str());
    setPending(nullptr);
    delete staged;
  }
  return reason;
}

// The console's handler removes only a temporary file; a committed output has none.
void outputSettle() {}

bool outputInterrupted() { return false; }
