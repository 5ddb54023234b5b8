// File checks shared by both converters.
#pragma once

// True when output names an existing file that is the same file (device and inode) as input.
bool namesSameFile(const char* input, const char* output);
