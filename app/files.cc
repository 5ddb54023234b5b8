/*
 * Answers questions about files from their stat data, without reading contents.
 */
#include "app/files.h"

#include <sys/stat.h>

bool namesSameFile(const char* input, const char* output) {
  struct stat in {};
  struct stat out {};
  // An output that does not exist yet counts as different.
  if (stat(input, &in) != 0 || stat(output, &out) != 0) return false;
  return in.st_dev == out.st_dev && in.st_ino == out.st_ino;
}

std::FILE* openForReading(const char* name) {
  std::FILE* file = std::fopen(name, "rb");
  if (file == nullptr) return nullptr;
  struct stat info {};
  // fstat examines the opened file itself, even if name is replaced meanwhile.
  if (fstat(fileno(file), &info) != 0 || S_ISDIR(info.st_mode)) {
    std::fclose(file);
    return nullptr;
  }
  return file;
}
