#include "app/files.h"

#include <sys/stat.h>

bool namesSameFile(const char* input, const char* output) {
  struct stat in {};
  struct stat out {};
  if (stat(input, &in) != 0 || stat(output, &out) != 0) return false;
  return in.st_dev == out.st_dev && in.st_ino == out.st_ino;
}
