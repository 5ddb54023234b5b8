#include <cstdio>
#include <new>

#include "app/entry.h"
#include "files/files.h"

int main(int argc, char** argv) {
  argv = programArguments(&argc, argv);
  try {
    return appMain(argc, argv);
  } catch (const std::bad_alloc&) {
    // Out of memory outside a conversion (which has its own way out): nothing was written.
    std::fflush(stdout);
    std::fputs("kalven: out of memory\n", stderr);
    return EXIT_WRITE_FAILED;
  }
}
