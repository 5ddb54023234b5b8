#include "app/entry.h"
#include "files/files.h"

int main(int argc, char** argv) {
  argv = programArguments(&argc, argv);
  return appMain(argc, argv);
}
