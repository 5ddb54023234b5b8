// The program's start on POSIX systems: the arguments are already the bytes the user gave.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <initializer_list>

#include "files/files.h"

namespace {

// A descriptor of 0, 1 or 2 that is closed gets the null device (or, without one, the root
// folder, on which every write fails): open takes the lowest free descriptor.
void fillStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    int opened = open("/dev/null", O_RDWR);
    if (opened < 0) opened = open("/", O_RDONLY | O_DIRECTORY);
    if (opened >= 0 && opened != fd) close(opened);  // taken meanwhile: not ours to fill
  }
}

void onWriteSignal(int) {}

// A handler that does nothing, not SIG_IGN: programs the picker starts get the default back.
// A signal ignored when the program started stays ignored.
void keepWriteSignalsFromEnding() {
  for (int signal : {SIGPIPE, SIGXFSZ}) {
    struct sigaction current {};
    if (sigaction(signal, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) continue;
    struct sigaction handler {};
    handler.sa_handler = onWriteSignal;
    sigemptyset(&handler.sa_mask);
    handler.sa_flags = SA_RESTART;
    sigaction(signal, &handler, nullptr);
  }
}

}  // namespace

char** programArguments(int*, char** argv) {
  fillStandardDescriptors();
  keepWriteSignalsFromEnding();
  return argv;
}
