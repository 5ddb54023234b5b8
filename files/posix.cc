// The files of a conversion on a POSIX system. All file I/O goes through the plain system
// calls (open, read, write, lseek, fsync, close, rename, unlink), wrapped into stdio streams
// with fopencookie, so that what the program does with its files is what the system sees, call
// by call, and an interrupted call (EINTR) is repeated here, never reported.
//
// A regular output is written as ".NAME.kalven-XXXXXX" in the output's folder (NAME the
// output's own name, cut so that the whole stays within 255 bytes; six random letters and
// digits) and renamed over the output at outputCommit. While such a file exists, SIGINT,
// SIGTERM and SIGHUP remove it before the program ends by the signal.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "files/files.h"

namespace {

constexpr size_t STREAM_BUFFER_SIZE = 128 * 1024;
constexpr size_t NAME_LIMIT = 255;  // bytes of one name in a folder
constexpr int LINK_HOPS = 40;       // symbolic links followed before giving up (ELOOP)
constexpr char TEMP_MARK[] = ".kalven-";
constexpr int TEMP_RANDOM = 6;
constexpr int TEMP_ATTEMPTS = 100;

// One open file behind a stream: its descriptor and the stream's buffer; for a file that will
// be synced, how far it is written and how far its writing out has been started.
struct FdCookie {
  int fd;
  bool writeBack = false;
  off_t written = 0;
  off_t writeBackFrom = 0;
  char buffer[STREAM_BUFFER_SIZE];
};

// A file that will be synced has the system start writing it out every WRITEBACK_STEP bytes,
// without waiting for it, so that the disk works while the conversion goes on and the sync at
// the end waits less (where the system can be told so).
void startWriteBack(FdCookie& file) {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
  constexpr off_t WRITEBACK_STEP = 8 * 1024 * 1024;
  if (file.written - file.writeBackFrom < WRITEBACK_STEP) return;
  (void)sync_file_range(file.fd, file.writeBackFrom, file.written - file.writeBackFrom,
                        SYNC_FILE_RANGE_WRITE);
  file.writeBackFrom = file.written;
#else
  (void)file;
#endif
}

ssize_t cookieRead(void* cookie, char* buf, size_t size) {
  const int fd = static_cast<FdCookie*>(cookie)->fd;
  for (;;) {
    const ssize_t n = ::read(fd, buf, size);
    if (n >= 0 || errno != EINTR) return n;
  }
}

// Writes everything, or returns how much was written before a failure (stdio takes a short
// count as an error).
ssize_t cookieWrite(void* cookie, const char* buf, size_t size) {
  FdCookie& file = *static_cast<FdCookie*>(cookie);
  const int fd = file.fd;
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(fd, buf + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (n == 0) {
      errno = ENOSPC;
      break;
    }
    done += static_cast<size_t>(n);
  }
  if (file.writeBack) {
    file.written += static_cast<off_t>(done);
    startWriteBack(file);
  }
  return static_cast<ssize_t>(done);
}

int cookieSeek(void* cookie, off64_t* offset, int whence) {
  const off_t at = ::lseek(static_cast<FdCookie*>(cookie)->fd, *offset, whence);
  if (at < 0) return -1;
  *offset = at;
  return 0;
}

// The descriptor is released by close whatever it answers; EINTR only means that the
// system was interrupted after that, and is no failure. stdio is done with the buffer here.
int cookieClose(void* cookie) {
  FdCookie* file = static_cast<FdCookie*>(cookie);
  const int result = ::close(file->fd);
  const int reason = errno;
  delete file;
  if (result == 0 || reason == EINTR) return 0;
  errno = reason;
  return -1;
}

// Closes fd when it cannot be made a stream. writeBack: the file will be synced at the end.
std::FILE* streamOf(int fd, const char* mode, bool writeBack = false) {
  FdCookie* cookie = new FdCookie;
  cookie->fd = fd;
  cookie->writeBack = writeBack;
  const cookie_io_functions_t io = {cookieRead, cookieWrite, cookieSeek, cookieClose};
  std::FILE* stream = fopencookie(cookie, mode, io);
  if (stream == nullptr) {
    const int reason = errno;
    ::close(fd);
    delete cookie;
    errno = reason;
    return nullptr;
  }
  setvbuf(stream, cookie->buffer, _IOFBF, STREAM_BUFFER_SIZE);
  return stream;
}

int openRetrying(const char* name, int flags, mode_t mode = 0) {
  for (;;) {
    const int fd = ::open(name, flags, mode);
    if (fd >= 0 || errno != EINTR) return fd;
  }
}

int fsyncRetrying(int fd) {
  for (;;) {
    const int result = ::fsync(fd);
    if (result == 0 || errno != EINTR) return result;
  }
}

int renameRetrying(const char* from, const char* to) {
  for (;;) {
    const int result = ::rename(from, to);
    if (result == 0 || errno != EINTR) return result;
  }
}

int unlinkRetrying(const char* name) {
  for (;;) {
    const int result = ::unlink(name);
    if (result == 0 || errno != EINTR) return result;
  }
}

void setError(int* error, int value) {
  if (error != nullptr) *error = value;
}

// ---------------------------------------------------------------------------------------------
// The temporary output and the signals that must not leave it behind. The handler reads only
// this record, whose name is complete before active is set.

constexpr int CAUGHT_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int CAUGHT_COUNT = sizeof CAUGHT_SIGNALS / sizeof CAUGHT_SIGNALS[0];

struct PendingTemp {
  char name[PATH_MAX + NAME_LIMIT + 2];
  volatile sig_atomic_t active;
  struct sigaction previous[CAUGHT_COUNT];
  bool installed[CAUGHT_COUNT];
};
PendingTemp Pending;

void onSignal(int signal) {
  if (Pending.active) ::unlink(Pending.name);
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(signal, &fallback, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(signal);
  _exit(128 + signal);
}

// Blocks the caught signals while the record changes, so that the handler never meets a
// temporary file it does not know or a name that is not (or no longer) ours.
sigset_t blockCaught() {
  sigset_t caught;
  sigset_t before;
  sigemptyset(&caught);
  for (int signal : CAUGHT_SIGNALS) sigaddset(&caught, signal);
  sigprocmask(SIG_BLOCK, &caught, &before);
  return before;
}

void restoreMask(const sigset_t& before) { sigprocmask(SIG_SETMASK, &before, nullptr); }

// A signal the user has chosen to ignore (nohup) stays ignored.
void installHandlers() {
  for (int i = 0; i < CAUGHT_COUNT; ++i) {
    struct sigaction current {};
    sigaction(CAUGHT_SIGNALS[i], nullptr, &current);
    Pending.installed[i] = current.sa_handler != SIG_IGN;
    if (!Pending.installed[i]) continue;
    struct sigaction handler {};
    handler.sa_handler = onSignal;
    sigemptyset(&handler.sa_mask);
    for (int signal : CAUGHT_SIGNALS) sigaddset(&handler.sa_mask, signal);
    sigaction(CAUGHT_SIGNALS[i], &handler, &Pending.previous[i]);
  }
}

void removeHandlers() {
  for (int i = 0; i < CAUGHT_COUNT; ++i) {
    if (Pending.installed[i]) sigaction(CAUGHT_SIGNALS[i], &Pending.previous[i], nullptr);
    Pending.installed[i] = false;
  }
}

// Six letters and digits that differ from run to run and from try to try.
void randomLetters(char* out, unsigned attempt) {
  static constexpr char LETTERS[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  uint64_t x = static_cast<uint64_t>(now.tv_nsec) ^ (static_cast<uint64_t>(now.tv_sec) << 30) ^
               (static_cast<uint64_t>(getpid()) << 16) ^ (uint64_t{attempt} * 0x9E3779B97F4A7C15u);
  for (int i = 0; i < TEMP_RANDOM; ++i) {
    x ^= x >> 33;
    x *= 0xFF51AFD7ED558CCDu;
    x ^= x >> 29;
    out[i] = LETTERS[x % (sizeof LETTERS - 1)];
  }
}

// ---------------------------------------------------------------------------------------------
// Where the output goes.

struct Target {
  bool direct;       // written in place: a device, a FIFO, an open file of the program
  bool exists;       // a regular file is there (its mode is kept)
  std::string path;  // the file that is replaced, links followed
  struct stat info;  // of the existing file
};

bool startsWith(const std::string& text, const char* prefix) {
  return text.compare(0, std::strlen(prefix), prefix) == 0;
}

std::string folderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Follows symbolic links one by one (a link to a name that does not exist yet makes that
// name). Names in /dev and /proc (devices, /dev/stdout, /proc/self/fd/N) stand for a device or
// a file the program has open, not for a name to replace: they are written in place, as is
// anything that is no regular file, and a name that cannot be examined (the open then says
// why).
bool findTarget(const char* name, Target* target, int* error) {
  std::string path = name;
  for (int hops = 0;; ++hops) {
    target->path = path;
    target->exists = false;
    target->direct = true;
    if (startsWith(path, "/dev/") || startsWith(path, "/proc/")) return true;
    if (lstat(path.c_str(), &target->info) != 0) {
      target->direct = errno != ENOENT;
      return true;
    }
    if (!S_ISLNK(target->info.st_mode)) {
      target->direct = !S_ISREG(target->info.st_mode);
      target->exists = !target->direct;
      return true;
    }
    if (hops == LINK_HOPS) {
      setError(error, ELOOP);
      return false;
    }
    std::string link(PATH_MAX, '\0');
    const ssize_t n = readlink(path.c_str(), link.data(), link.size());
    if (n < 0) {
      setError(error, errno);
      return false;
    }
    link.resize(static_cast<size_t>(n));
    path = link[0] == '/' ? link : folderOf(path) + "/" + link;
  }
}

// The temporary name beside path: ".NAME.kalven-" and the random letters.
std::string tempNameFor(const std::string& path) {
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t fixed = 1 + (sizeof TEMP_MARK - 1) + TEMP_RANDOM;
  if (base.size() + fixed > NAME_LIMIT) base.resize(NAME_LIMIT - fixed);
  return folder + "." + base + TEMP_MARK + std::string(TEMP_RANDOM, 'X');
}

// Creates the temporary file exclusively, with the existing output's mode (and owner, where
// the user may give it), else 0666 less the umask. Registers it for the signal handler.
int createTemp(const Target& target, std::string* tempName) {
  *tempName = tempNameFor(target.path);
  if (tempName->size() >= sizeof Pending.name) {
    errno = ENAMETOOLONG;
    return -1;
  }
  const mode_t mode = target.exists ? (target.info.st_mode & 07777) : 0666;
  for (int attempt = 0; attempt < TEMP_ATTEMPTS; ++attempt) {
    randomLetters(tempName->data() + tempName->size() - TEMP_RANDOM, attempt);
    const sigset_t before = blockCaught();
    const int fd = openRetrying(tempName->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    const int reason = errno;
    if (fd >= 0) {
      std::memcpy(Pending.name, tempName->c_str(), tempName->size() + 1);
      Pending.active = 1;
    }
    restoreMask(before);
    if (fd >= 0) {
      if (target.exists) {
        if (target.info.st_uid != geteuid() || target.info.st_gid != getegid()) {
          (void)fchown(fd, target.info.st_uid, target.info.st_gid);
        }
        (void)fchmod(fd, mode);
      }
      return fd;
    }
    if (reason != EEXIST) {
      errno = reason;
      return -1;
    }
  }
  errno = EEXIST;
  return -1;
}

void forgetTemp(const std::string& tempName, bool remove) {
  const sigset_t before = blockCaught();
  if (remove) unlinkRetrying(tempName.c_str());
  Pending.active = 0;
  restoreMask(before);
  removeHandlers();
}

// The folder's entry of a renamed file reaches the disk with the folder. Where the system
// cannot sync a folder that is no failure of the conversion: the file itself is synced.
void syncFolder(const std::string& path) {
  const int fd = openRetrying(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  (void)fsyncRetrying(fd);
  ::close(fd);
}

// What outputOpen leaves in OutputFile::state.
struct OutputState {
  int fd;
  bool direct;
  std::string tempName;
  std::string path;
};

}  // namespace

std::FILE* fileOpenInput(const char* name, int* error) {
  const int fd = openRetrying(name, O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    setError(error, errno);
    return nullptr;
  }
  struct stat info {};
  if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    const int reason = S_ISDIR(info.st_mode) ? EISDIR : errno;
    ::close(fd);
    setError(error, reason);
    return nullptr;
  }
  std::FILE* stream = streamOf(fd, "rb");
  if (stream == nullptr) setError(error, errno);
  return stream;
}

bool fileSameFile(const char* first, const char* second) {
  struct stat a {};
  struct stat b {};
  if (stat(first, &a) != 0 || stat(second, &b) != 0) return false;
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

const char* fileOwnName(const char* name) {
  const char* slash = std::strrchr(name, '/');
  return slash != nullptr ? slash + 1 : name;
}

bool fileIsFolder(const char* name) {
  struct stat info {};
  return stat(name, &info) == 0 && S_ISDIR(info.st_mode);
}

bool fileIsStandardOutput(const char* name) {
  struct stat out {};
  struct stat named {};
  if (fstat(STDOUT_FILENO, &out) != 0 || stat(name, &named) != 0) return false;
  return out.st_dev == named.st_dev && out.st_ino == named.st_ino;
}

std::FILE* fileOpenStandardInput(int* error) {
  const int fd = fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) {
    setError(error, errno);
    return nullptr;
  }
  std::FILE* stream = streamOf(fd, "rb");
  if (stream == nullptr) setError(error, errno);
  return stream;
}

// The streams are the system's descriptors behind fopencookie, and a seek reaches lseek, which
// fails on pipes, FIFOs, sockets and terminals.
bool fileCanSeek(std::FILE* stream) {
  if (std::fseek(stream, 0, SEEK_CUR) == 0) return true;
  std::clearerr(stream);
  return false;
}

std::FILE* fileOpenStaging(int* error) {
  const char* dir = std::getenv("TMPDIR");
  if (dir == nullptr || *dir == '\0') dir = "/tmp";
  int fd = openRetrying(dir, O_TMPFILE | O_RDWR | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
    // A file system without unnamed files: a unique name, removed at once.
    std::string name = std::string(dir) + "/kalven-body-XXXXXX";
    fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0) unlinkRetrying(name.c_str());
  }
  if (fd < 0) {
    setError(error, errno);
    return nullptr;
  }
  std::FILE* stream = streamOf(fd, "w+b");
  if (stream == nullptr) setError(error, errno);
  return stream;
}

bool outputOpen(OutputFile& output, const char* name, int* error) {
  output = OutputFile{};
  if (*name == '\0') {
    setError(error, ENOENT);
    return false;
  }
  Target target{};
  if (!findTarget(name, &target, error)) return false;
  // Replacing a file is a change of its folder, not of the file: a file the user may not write
  // is refused as opening it for writing would be.
  if (target.exists && faccessat(AT_FDCWD, target.path.c_str(), W_OK, AT_EACCESS) != 0) {
    setError(error, errno);
    return false;
  }
  OutputState* state = new OutputState{-1, target.direct, "", target.path};
  if (target.direct) {
    state->fd = openRetrying(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  } else {
    installHandlers();
    state->fd = createTemp(target, &state->tempName);
    if (state->fd < 0) {
      const int reason = errno;
      removeHandlers();
      errno = reason;
    }
  }
  if (state->fd < 0) {
    setError(error, errno);
    delete state;
    return false;
  }
  output.stream = streamOf(state->fd, "wb", !state->direct);
  if (output.stream == nullptr) {
    setError(error, errno);
    if (!state->direct) forgetTemp(state->tempName, true);
    delete state;
    return false;
  }
  output.state = state;
  return true;
}

bool outputOpenStandard(OutputFile& output, int* error) {
  output = OutputFile{};
  const int fd = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) {
    setError(error, errno);
    return false;
  }
  output.stream = streamOf(fd, "wb");
  if (output.stream == nullptr) {
    setError(error, errno);
    return false;
  }
  output.state = new OutputState{fd, true, "", ""};
  return true;
}

bool outputCommit(OutputFile& output, int* error) {
  OutputState* state = static_cast<OutputState*>(output.state);
  if (state == nullptr) return false;
  int reason = 0;
  errno = 0;
  if (std::fflush(output.stream) != 0 || std::ferror(output.stream)) reason = errno ? errno : EIO;
  // A file system that has nothing to sync for this file (EINVAL) is no failure.
  if (reason == 0 && !state->direct && fsyncRetrying(state->fd) != 0 && errno != EINVAL) {
    reason = errno;
  }
  errno = 0;
  if (std::fclose(output.stream) != 0 && reason == 0) reason = errno ? errno : EIO;
  output.stream = nullptr;
  if (!state->direct) {
    if (reason == 0 && renameRetrying(state->tempName.c_str(), state->path.c_str()) != 0) {
      reason = errno;
    }
    forgetTemp(state->tempName, reason != 0);
    if (reason == 0) syncFolder(state->path);
  }
  delete state;
  output.state = nullptr;
  if (reason != 0) setError(error, reason);
  return reason == 0;
}

void outputAbort(OutputFile& output) {
  OutputState* state = static_cast<OutputState*>(output.state);
  if (output.stream != nullptr) std::fclose(output.stream);
  output.stream = nullptr;
  if (state == nullptr) return;
  if (!state->direct) forgetTemp(state->tempName, true);
  delete state;
  output.state = nullptr;
}

bool outputReplaceIsAtomic() { return true; }
