// A preloaded library (LD_PRELOAD) that makes one file call of a program fail, for the tests
// of what the program leaves behind. It sits in front of the C library's open/openat, read,
// write/pwrite, fsync/fdatasync, close and rename/renameat, which is how the program's file layer
// reaches the system, and counts the calls of each kind. The C library's own stdio (the
// console lines) does not come through here.
//
//   KALVEN_FAULT_CALL=write KALVEN_FAULT_N=3 KALVEN_FAULT_ERRNO=ENOSPC
//       the third write fails with ENOSPC; every other call is passed on. The kinds: open,
//       read, write, fsync, close, rename. The errors: EIO, ENOSPC, EINTR. A failed close
//       releases the descriptor first, as Linux does whatever close answers.
//   KALVEN_FAULT_CALL=rename KALVEN_FAULT_N=1 KALVEN_FAULT_SIGNAL=15
//       the first rename is made, and then the program is sent signal 15 (SIGTERM): a signal
//       that arrives right after that call.
//   KALVEN_FAULT_NO_THREAD=1
//       every pthread_create fails with EAGAIN: the program runs without the threads it would
//       start (counted as the kind thread).
//   KALVEN_FAULT_COUNT=file
//       at the end of the program, writes one line "kind count" per kind to file.
#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

enum Kind { OPEN, READ, WRITE, FSYNC, CLOSE, RENAME, THREAD, KINDS };
constexpr const char* KIND_NAMES[KINDS] = {"open",  "read",   "write", "fsync",
                                           "close", "rename", "thread"};

struct Fault {
  int kind = -1;  // none
  long n = 0;
  int error = 0;
  int signal = 0;  // sent after the call instead of failing it
};

Fault TheFault;
std::atomic<long> Calls[KINDS];
bool NoThreads = false;

template <typename F>
F next(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

__attribute__((constructor)) void readFault() {
  const char* kind = std::getenv("KALVEN_FAULT_CALL");
  const char* n = std::getenv("KALVEN_FAULT_N");
  const char* error = std::getenv("KALVEN_FAULT_ERRNO");
  const char* signal = std::getenv("KALVEN_FAULT_SIGNAL");
  NoThreads = std::getenv("KALVEN_FAULT_NO_THREAD") != nullptr;
  if (signal != nullptr) {
    TheFault.signal = std::atoi(signal);
    error = "";
  }
  if (kind == nullptr || n == nullptr || error == nullptr) return;
  for (int k = 0; k < KINDS; ++k) {
    if (std::strcmp(kind, KIND_NAMES[k]) == 0) TheFault.kind = k;
  }
  TheFault.n = std::atol(n);
  if (std::strcmp(error, "EIO") == 0) TheFault.error = EIO;
  if (std::strcmp(error, "ENOSPC") == 0) TheFault.error = ENOSPC;
  if (std::strcmp(error, "EINTR") == 0) TheFault.error = EINTR;
  if (TheFault.error == 0 && TheFault.signal == 0) TheFault.kind = -1;
}

__attribute__((destructor)) void writeCounts() {
  const char* path = std::getenv("KALVEN_FAULT_COUNT");
  if (path == nullptr) return;
  auto realOpen = next<int (*)(const char*, int, ...)>("open");
  auto realWrite = next<ssize_t (*)(int, const void*, size_t)>("write");
  auto realClose = next<int (*)(int)>("close");
  const int fd = realOpen(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return;
  char text[256];
  int used = 0;
  for (int k = 0; k < KINDS; ++k) {
    used +=
        std::snprintf(text + used, sizeof text - used, "%s %ld\n", KIND_NAMES[k], Calls[k].load());
  }
  (void)!realWrite(fd, text, static_cast<size_t>(used));
  realClose(fd);
}

// True when this call is the one to fail; errno is then set. A call after which a signal is
// sent is not failed: the signal is sent by the Signal of its wrapper.
bool failsNow(Kind kind) {
  const long count = ++Calls[kind];
  if (TheFault.kind != kind || count != TheFault.n || TheFault.signal != 0) return false;
  errno = TheFault.error;
  return true;
}

// Sends the fault's signal when the call of kind just counted is the one; errno stays as the
// call left it.
struct Signal {
  explicit Signal(Kind kind) : kind_(kind) {}
  ~Signal() {
    if (TheFault.signal == 0 || TheFault.kind != kind_ || Calls[kind_] != TheFault.n) return;
    const int saved = errno;
    kill(getpid(), TheFault.signal);
    errno = saved;
  }
  Kind kind_;
};

mode_t modeOf(int flags, va_list args) {
  return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(args, mode_t) : 0;
}

}  // namespace

extern "C" {

int open(const char* name, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = modeOf(flags, args);
  va_end(args);
  const Signal after(OPEN);
  if (failsNow(OPEN)) return -1;
  return next<int (*)(const char*, int, ...)>("open")(name, flags, mode);
}

int open64(const char* name, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = modeOf(flags, args);
  va_end(args);
  const Signal after(OPEN);
  if (failsNow(OPEN)) return -1;
  return next<int (*)(const char*, int, ...)>("open64")(name, flags, mode);
}

int openat(int dir, const char* name, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = modeOf(flags, args);
  va_end(args);
  const Signal after(OPEN);
  if (failsNow(OPEN)) return -1;
  return next<int (*)(int, const char*, int, ...)>("openat")(dir, name, flags, mode);
}

int openat64(int dir, const char* name, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = modeOf(flags, args);
  va_end(args);
  const Signal after(OPEN);
  if (failsNow(OPEN)) return -1;
  return next<int (*)(int, const char*, int, ...)>("openat64")(dir, name, flags, mode);
}

ssize_t read(int fd, void* buf, size_t size) {
  const Signal after(READ);
  if (failsNow(READ)) return -1;
  return next<ssize_t (*)(int, void*, size_t)>("read")(fd, buf, size);
}

ssize_t write(int fd, const void* buf, size_t size) {
  const Signal after(WRITE);
  if (failsNow(WRITE)) return -1;
  return next<ssize_t (*)(int, const void*, size_t)>("write")(fd, buf, size);
}

ssize_t pwrite(int fd, const void* buf, size_t size, off_t offset) {
  const Signal after(WRITE);
  if (failsNow(WRITE)) return -1;
  return next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite")(fd, buf, size, offset);
}

ssize_t pwrite64(int fd, const void* buf, size_t size, off64_t offset) {
  const Signal after(WRITE);
  if (failsNow(WRITE)) return -1;
  return next<ssize_t (*)(int, const void*, size_t, off64_t)>("pwrite64")(fd, buf, size, offset);
}

int fsync(int fd) {
  const Signal after(FSYNC);
  if (failsNow(FSYNC)) return -1;
  return next<int (*)(int)>("fsync")(fd);
}

int fdatasync(int fd) {
  const Signal after(FSYNC);
  if (failsNow(FSYNC)) return -1;
  return next<int (*)(int)>("fdatasync")(fd);
}

int close(int fd) {
  const Signal after(CLOSE);
  const int result = next<int (*)(int)>("close")(fd);
  if (failsNow(CLOSE)) return -1;
  return result;
}

int rename(const char* from, const char* to) {
  const Signal after(RENAME);
  if (failsNow(RENAME)) return -1;
  return next<int (*)(const char*, const char*)>("rename")(from, to);
}

int renameat(int fromDir, const char* from, int toDir, const char* to) {
  const Signal after(RENAME);
  if (failsNow(RENAME)) return -1;
  return next<int (*)(int, const char*, int, const char*)>("renameat")(fromDir, from, toDir, to);
}

int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*run)(void*),
                   void* argument) {
  ++Calls[THREAD];
  if (NoThreads) return EAGAIN;
  return next<int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*)>(
      "pthread_create")(thread, attributes, run, argument);
}

}  // extern "C"
