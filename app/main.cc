#include "app/entry.h"
#include "ui/platform.h"

int main(int argc, char** argv) {
  argv = programArguments(&argc, argv);
  return appMain(argc, argv);
}
