// The program's start on POSIX systems: the arguments are already the bytes the user gave.
#include "files/files.h"

char** programArguments(int*, char** argv) { return argv; }
