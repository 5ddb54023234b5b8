// File checks shared by both converters.
#pragma once
#include <cstdio>

// True when output names an existing file that is the same file (device and inode) as input.
bool namesSameFile(const char* input, const char* output);

// Opens name for binary reading. A folder opens on this system but cannot be read as a file,
// so it is refused like a name that does not exist: the result is then null.
std::FILE* openForReading(const char* name);
