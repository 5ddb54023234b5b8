// The files of a conversion on a POSIX system. All file I/O goes through the plain system
// calls (open, openat, read, write, pwrite, lseek, fsync, close, renameat, unlinkat), wrapped
// into stdio streams with fopencookie, so that what the program does with its files is what the
// system sees, call by call, and an interrupted call (EINTR) is repeated here, never reported.
// The files that are read (the input, the staging file) are unbuffered streams, which fileRead
// reads straight from their descriptors into the caller's block.
//
// The writes of an output, and the reads of an input that asks for it (fileReadAhead), go to a
// thread of their own, so that the conversion goes on while the system copies the bytes (see
// the helper threads below); where no thread can be made, they are made at once.
//
// A regular output is written as ".NAME.kalven-XXXXXX" (files/temp_name.h) in the output's
// folder, which is opened first and which the temporary name is relative to, so that it fits
// wherever the output's own name does, and renamed over the output at outputCommit. While such a
// file exists, SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM and SIGXCPU
// remove it before the program ends by the signal; once it has taken the output's place they
// wait, and the program ends with the conversion's own status.
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "files/files.h"
#include "files/temp_name.h"

namespace {

constexpr size_t STREAM_BUFFER_SIZE = 128 * 1024;
constexpr size_t NAME_LIMIT = 255;  // bytes of one name in a folder
constexpr int LINK_HOPS = 40;       // symbolic links followed before giving up (ELOOP)
constexpr unsigned TEMP_ATTEMPTS = 100;
constexpr int OPEN_STREAMS_MAX = 16;  // streams fileRead finds; the program has a few at a time

// The records of an open file come from malloc, which answers null when there is no memory:
// the program's operator new would throw, and where memory is so short that the exception
// itself cannot be made, end the program.
template <typename Record>
Record* allocate() {
  void* memory = std::malloc(sizeof(Record));
  return memory != nullptr ? new (memory) Record : nullptr;
}

template <typename Record>
void release(Record* record) {
  record->~Record();
  std::free(record);
}

struct Writer;
struct ReadAhead;

// One open file behind a stream: its descriptor and the stream's buffer (used by a stream that
// is only written); for a file that will be synced, how far it is written and how far its writing
// out has been started; the helper threads of an output and an input.
struct FdCookie {
  int fd;
  std::FILE* stream = nullptr;
  bool threaded = false;        // an output whose writer thread is still to be started
  Writer* writer = nullptr;     // the thread its writes go to, if one runs
  bool readsAhead = false;      // an input whose read-ahead thread is still to be started
  ReadAhead* reader = nullptr;  // the thread that reads it ahead, if one runs
  int failNextRead = 0;         // an errno value the next read through stdio answers with
  int* writeError = nullptr;    // where the reason of the first failed write goes, if anywhere
  bool writeBack = false;
  bool canWriteAt = false;  // an output that fileWriteAt writes, from the offset start on
  off_t start = 0;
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

// The open streams, for fileRead.
FdCookie* OpenStreams[OPEN_STREAMS_MAX];

void registerStream(FdCookie* cookie) {
  for (FdCookie*& slot : OpenStreams) {
    if (slot == nullptr) {
      slot = cookie;
      return;
    }
  }
}

void unregisterStream(const FdCookie* cookie) {
  for (FdCookie*& slot : OpenStreams) {
    if (slot == cookie) slot = nullptr;
  }
}

FdCookie* cookieOf(const std::FILE* stream) {
  for (FdCookie* cookie : OpenStreams) {
    if (cookie != nullptr && cookie->stream == stream) return cookie;
  }
  return nullptr;
}

ssize_t readRetrying(int fd, void* buf, size_t size) {
  for (;;) {
    const ssize_t n = ::read(fd, buf, size);
    if (n >= 0 || errno != EINTR) return n;
  }
}

ssize_t cookieRead(void* cookie, char* buf, size_t size) {
  FdCookie& file = *static_cast<FdCookie*>(cookie);
  if (file.failNextRead != 0) {
    errno = file.failNextRead;
    file.failNextRead = 0;
    return -1;
  }
  return readRetrying(file.fd, buf, size);
}

void keepWriteError(FdCookie& file, int reason) {
  if (file.writeError != nullptr && *file.writeError == 0) *file.writeError = reason;
}

// Writes everything, or returns how much was written before a failure (errno says why).
size_t writeNow(FdCookie& file, const char* buf, size_t size) {
  const int fd = file.fd;
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(fd, buf + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) errno = ENOSPC;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  if (done < size) keepWriteError(file, errno);
  if (file.writeBack) {
    file.written += static_cast<off_t>(done);
    startWriteBack(file);
  }
  return done;
}

// ---------------------------------------------------------------------------------------------
// Helper threads: an output's writer and an input's read-ahead, each passing the bytes of its
// file in order through a ring of slots of its own, so that the conversion goes on while the
// system copies them. Where no thread can be made, the file is read or written at once.

constexpr size_t HELPER_STACK_SIZE = 256 * 1024;  // a helper thread's
// Its ring of slots, each of a block of either converter.
constexpr unsigned HELPER_SLOTS = 3;
constexpr size_t HELPER_SLOT_SIZE = 128 * 1024;

// What a helper thread of a file (the writer, the read-ahead) shares with the conversion.
struct HelperThread {
  FdCookie* file = nullptr;
  pthread_t thread{};
  pthread_mutex_t lock;
  pthread_cond_t changed;    // a slot filled or emptied, or the end
  bool ending = false;       // the file is closed: the thread ends
  uint8_t* slots = nullptr;  // HELPER_SLOTS of HELPER_SLOT_SIZE bytes
};

uint8_t* slotOf(HelperThread& helper, uint64_t item) {
  return helper.slots + (item % HELPER_SLOTS) * HELPER_SLOT_SIZE;
}

template <typename Helper>
void releaseHelper(Helper* helper) {
  pthread_cond_destroy(&helper->changed);
  pthread_mutex_destroy(&helper->lock);
  std::free(helper->slots);
  release(helper);
}

// Starts the helper thread of file with its slots and every signal blocked, so that the
// handlers that remove the temporary file run on the conversion's own thread. Null without
// memory or a thread for it (EAGAIN, ENOMEM, a limit on the address space).
template <typename Helper>
Helper* startHelper(FdCookie& file, void* (*run)(void*)) {
  Helper* helper = allocate<Helper>();
  if (helper == nullptr) return nullptr;
  helper->file = &file;
  helper->slots = static_cast<uint8_t*>(std::malloc(HELPER_SLOTS * HELPER_SLOT_SIZE));
  pthread_mutex_init(&helper->lock, nullptr);
  pthread_cond_init(&helper->changed, nullptr);
  pthread_attr_t attributes;
  bool started = helper->slots != nullptr && pthread_attr_init(&attributes) == 0;
  if (started) {
    (void)pthread_attr_setstacksize(&attributes, HELPER_STACK_SIZE);
    sigset_t all;
    sigset_t before;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &before);
    started = pthread_create(&helper->thread, &attributes, run, helper) == 0;
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    pthread_attr_destroy(&attributes);
  }
  if (!started) {
    releaseHelper(helper);
    return nullptr;
  }
  return helper;
}

// Tells the thread to end, waits for it and releases it.
template <typename Helper>
void stopHelper(Helper*& helper) {
  if (helper == nullptr) return;
  pthread_mutex_lock(&helper->lock);
  helper->ending = true;
  pthread_cond_broadcast(&helper->changed);
  pthread_mutex_unlock(&helper->lock);
  pthread_join(helper->thread, nullptr);
  releaseHelper(helper);
  helper = nullptr;
}

// The writer thread of an output. A write hands a copy of its bytes (the converter reuses its
// block at once) to the thread through a ring of HELPER_SLOTS slots, and returns; the thread
// writes them in order. After a failed write the thread writes nothing more, and the failure,
// with its errno, is told to the write HELPER_SLOTS blocks later, however the two threads ran,
// so that a conversion stops at the same place every time; a write that would hand more is
// told at once. Everything handed over is written (or passed over after a failure) before the
// output is written at an offset, synced or closed.

constexpr uint64_t NO_ITEM = UINT64_MAX;

struct Writer : HelperThread {
  uint64_t handed = 0;    // items handed over so far
  uint64_t finished = 0;  // items written, or passed over after a failure
  uint64_t failedItem = NO_ITEM;
  int failure = 0;  // the errno of the failed item
  size_t sizes[HELPER_SLOTS] = {};
};

void* runWriter(void* record) {
  Writer& writer = *static_cast<Writer*>(record);
  pthread_mutex_lock(&writer.lock);
  for (;;) {
    while (writer.finished == writer.handed && !writer.ending) {
      pthread_cond_wait(&writer.changed, &writer.lock);
    }
    if (writer.finished == writer.handed) break;
    const uint64_t item = writer.finished;
    const bool passOver = writer.failedItem != NO_ITEM;
    pthread_mutex_unlock(&writer.lock);
    int reason = 0;
    if (!passOver) {
      const size_t size = writer.sizes[item % HELPER_SLOTS];
      const char* bytes = reinterpret_cast<const char*>(slotOf(writer, item));
      if (writeNow(*writer.file, bytes, size) < size) reason = errno != 0 ? errno : EIO;
    }
    pthread_mutex_lock(&writer.lock);
    if (reason != 0) {
      writer.failedItem = item;
      writer.failure = reason;
    }
    ++writer.finished;
    pthread_cond_broadcast(&writer.changed);
  }
  pthread_mutex_unlock(&writer.lock);
  return nullptr;
}

// Without a writer thread the file is written at once, as ever.
void startWriter(FdCookie& file) { file.writer = startHelper<Writer>(file, runWriter); }

// Hands size bytes (at most a slot) to the thread; false, with errno, when the write of an item
// HELPER_SLOTS or more before this one failed.
bool handOver(Writer& writer, const char* bytes, size_t size) {
  pthread_mutex_lock(&writer.lock);
  const uint64_t item = writer.handed;
  while (writer.finished + HELPER_SLOTS <= item) pthread_cond_wait(&writer.changed, &writer.lock);
  const bool failed = writer.failedItem != NO_ITEM && writer.failedItem + HELPER_SLOTS <= item;
  const int failure = writer.failure;
  pthread_mutex_unlock(&writer.lock);
  if (failed) {
    errno = failure;
    return false;
  }
  std::memcpy(slotOf(writer, item), bytes, size);
  writer.sizes[item % HELPER_SLOTS] = size;
  pthread_mutex_lock(&writer.lock);
  ++writer.handed;
  pthread_cond_broadcast(&writer.changed);
  pthread_mutex_unlock(&writer.lock);
  return true;
}

// Waits until every item handed over is finished. Returns the errno of the failed write, 0 when
// none failed (or the file has no writer thread).
int finishWrites(FdCookie& file) {
  Writer* writer = file.writer;
  if (writer == nullptr) return 0;
  pthread_mutex_lock(&writer->lock);
  while (writer->finished < writer->handed) pthread_cond_wait(&writer->changed, &writer->lock);
  const int failure = writer->failedItem != NO_ITEM ? writer->failure : 0;
  pthread_mutex_unlock(&writer->lock);
  return failure;
}

// Finishes the writes and ends the thread.
void stopWriter(FdCookie& file) {
  (void)finishWrites(file);
  stopHelper(file.writer);
}

// Writes everything, or returns how much was written (or handed to the writer thread) before a
// failure (stdio takes a short count as an error). The first write of an output starts its
// writer thread.
ssize_t cookieWrite(void* cookie, const char* buf, size_t size) {
  FdCookie& file = *static_cast<FdCookie*>(cookie);
  if (file.threaded) {
    file.threaded = false;
    startWriter(file);
  }
  if (file.writer == nullptr) return static_cast<ssize_t>(writeNow(file, buf, size));
  for (size_t done = 0; done < size;) {
    const size_t n = std::min(size - done, HELPER_SLOT_SIZE);
    if (!handOver(*file.writer, buf + done, n)) return static_cast<ssize_t>(done);
    done += n;
  }
  return static_cast<ssize_t>(size);
}

// The read-ahead thread of an input that is a regular file (fileReadAhead). From the next fileRead
// on, the thread reads the file in order into a ring of HELPER_SLOTS slots while the conversion
// takes the bytes of the slots before; it stops at the end or at the first failed read, which the
// conversion meets where the bytes before it end, as with a read of its own.

struct ReadAhead : HelperThread {
  uint64_t filled = 0;  // slots the thread has read (the last one, of no bytes, at the end)
  uint64_t taken = 0;   // slots the conversion has taken whole
  size_t sizes[HELPER_SLOTS] = {};
  int errors[HELPER_SLOTS] = {};  // the errno of a failed read, which ends the slot's bytes
  size_t at = 0;  // bytes of the slot being taken that the conversion has (its own thread's)
};

void* runReadAhead(void* record) {
  ReadAhead& reader = *static_cast<ReadAhead*>(record);
  pthread_mutex_lock(&reader.lock);
  for (;;) {
    while (!reader.ending && reader.filled - reader.taken == HELPER_SLOTS) {
      pthread_cond_wait(&reader.changed, &reader.lock);
    }
    if (reader.ending) break;
    const uint64_t item = reader.filled;
    pthread_mutex_unlock(&reader.lock);
    const ssize_t n = readRetrying(reader.file->fd, slotOf(reader, item), HELPER_SLOT_SIZE);
    const int reason = n < 0 ? errno : 0;
    pthread_mutex_lock(&reader.lock);
    reader.sizes[item % HELPER_SLOTS] = n > 0 ? static_cast<size_t>(n) : 0;
    reader.errors[item % HELPER_SLOTS] = reason;
    ++reader.filled;
    pthread_cond_broadcast(&reader.changed);
    if (n <= 0) break;
  }
  pthread_mutex_unlock(&reader.lock);
  return nullptr;
}

// Without a read-ahead thread the file is read at once, as ever.
void startReadAhead(FdCookie& file) { file.reader = startHelper<ReadAhead>(file, runReadAhead); }

// Up to size bytes from the slots into bytes. At the end, or where a read failed, fewer (the
// failure in *error); the slot that holds the end stays, so that every later call meets it too.
size_t takeAhead(ReadAhead& reader, char* bytes, size_t size, int* error) {
  size_t done = 0;
  while (done < size) {
    pthread_mutex_lock(&reader.lock);
    while (reader.filled == reader.taken) pthread_cond_wait(&reader.changed, &reader.lock);
    const uint64_t item = reader.taken;
    const size_t held = reader.sizes[item % HELPER_SLOTS];
    const int reason = reader.errors[item % HELPER_SLOTS];
    pthread_mutex_unlock(&reader.lock);
    if (held == 0) {
      *error = reason;
      break;
    }
    const size_t n = std::min(size - done, held - reader.at);
    std::memcpy(bytes + done, slotOf(reader, item) + reader.at, n);
    done += n;
    reader.at += n;
    if (reader.at == held) {
      reader.at = 0;
      pthread_mutex_lock(&reader.lock);
      ++reader.taken;
      pthread_cond_broadcast(&reader.changed);
      pthread_mutex_unlock(&reader.lock);
    }
  }
  return done;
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
  stopWriter(*file);
  stopHelper(file->reader);
  const int result = ::close(file->fd);
  const int reason = errno;
  unregisterStream(file);
  release(file);
  if (result == 0 || reason == EINTR) return 0;
  errno = reason;
  return -1;
}

// Closes fd when it cannot be made a stream (errno ENOMEM when there is no memory for it).
// A stream that is read is unbuffered (fileRead); writeBack: the file will be synced at the end;
// writeError: see FdCookie.
std::FILE* streamOf(int fd, const char* mode, bool writeBack = false, int* writeError = nullptr) {
  FdCookie* cookie = allocate<FdCookie>();
  if (cookie == nullptr) {
    ::close(fd);
    errno = ENOMEM;
    return nullptr;
  }
  cookie->fd = fd;
  cookie->writeBack = writeBack;
  cookie->writeError = writeError;
  const cookie_io_functions_t io = {cookieRead, cookieWrite, cookieSeek, cookieClose};
  std::FILE* stream = fopencookie(cookie, mode, io);
  if (stream == nullptr) {
    const int reason = errno;
    ::close(fd);
    release(cookie);
    errno = reason;
    return nullptr;
  }
  if (std::strchr(mode, 'r') != nullptr || std::strchr(mode, '+') != nullptr) {
    setvbuf(stream, nullptr, _IONBF, 0);
  } else {
    setvbuf(stream, cookie->buffer, _IOFBF, STREAM_BUFFER_SIZE);
  }
  cookie->stream = stream;
  registerStream(cookie);
  return stream;
}

int openRetrying(const char* name, int flags, mode_t mode = 0) {
  for (;;) {
    const int fd = ::open(name, flags, mode);
    if (fd >= 0 || errno != EINTR) return fd;
  }
}

int openatRetrying(int folder, const char* name, int flags, mode_t mode = 0) {
  for (;;) {
    const int fd = ::openat(folder, name, flags, mode);
    if (fd >= 0 || errno != EINTR) return fd;
  }
}

int fsyncRetrying(int fd) {
  for (;;) {
    const int result = ::fsync(fd);
    if (result == 0 || errno != EINTR) return result;
  }
}

int unlinkRetrying(const char* name) {
  for (;;) {
    const int result = ::unlink(name);
    if (result == 0 || errno != EINTR) return result;
  }
}

int unlinkatRetrying(int folder, const char* name) {
  for (;;) {
    const int result = ::unlinkat(folder, name, 0);
    if (result == 0 || errno != EINTR) return result;
  }
}

void setError(int* error, int value) {
  if (error != nullptr) *error = value;
}

// The stream of a descriptor just opened, or null with the reason in error (a negative fd: the
// open failed, and errno says why).
std::FILE* openedStream(int fd, const char* mode, int* error) {
  std::FILE* stream = fd >= 0 ? streamOf(fd, mode) : nullptr;
  if (stream == nullptr) setError(error, errno);
  return stream;
}

// ---------------------------------------------------------------------------------------------
// The temporary output and the signals that must not leave it behind. The handler reads only
// this record, whose name is complete before active is set. Once the temporary file has taken
// the output's place (committed), a signal only waits: the conversion ends with its own status.

constexpr int CAUGHT_SIGNALS[] = {SIGINT,  SIGTERM, SIGHUP,    SIGQUIT, SIGUSR1,
                                  SIGUSR2, SIGALRM, SIGVTALRM, SIGXCPU};
constexpr int CAUGHT_COUNT = sizeof CAUGHT_SIGNALS / sizeof CAUGHT_SIGNALS[0];

struct PendingTemp {
  int folder;                        // the output's folder, which the name is relative to
  char name[NAME_LIMIT + 1];         // the temporary file's own name in it
  volatile sig_atomic_t active;      // the temporary file exists
  volatile sig_atomic_t committed;   // it has taken the output's place
  volatile sig_atomic_t lateSignal;  // the first signal after that, 0 when none came
  bool handling;                     // the handlers are installed
  struct sigaction previous[CAUGHT_COUNT];
  bool installed[CAUGHT_COUNT];
};
PendingTemp Pending;

void onSignal(int signal) {
  if (Pending.committed) {
    if (Pending.lateSignal == 0) Pending.lateSignal = signal;
    return;
  }
  if (Pending.active) ::unlinkat(Pending.folder, Pending.name, 0);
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

// Only a signal that would end the program as it stands is taken over: one the user has chosen
// to ignore (nohup) stays ignored, and one the program's host already handles (a fuzzer's
// SIGALRM timer, a test runner's SIGINT) stays its host's. The handlers stay from one output to
// the next until removeHandlers; a fresh output is not committed. A signal that came after an
// earlier output's commit still waits (outputInterrupted).
void installHandlers() {
  Pending.committed = 0;
  if (Pending.handling) return;
  Pending.handling = true;
  for (int i = 0; i < CAUGHT_COUNT; ++i) {
    struct sigaction current {};
    sigaction(CAUGHT_SIGNALS[i], nullptr, &current);
    Pending.installed[i] = (current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_DFL;
    if (!Pending.installed[i]) continue;
    struct sigaction handler {};
    handler.sa_handler = onSignal;
    sigemptyset(&handler.sa_mask);
    for (int signal : CAUGHT_SIGNALS) sigaddset(&handler.sa_mask, signal);
    sigaction(CAUGHT_SIGNALS[i], &handler, &Pending.previous[i]);
  }
}

// Puts back the handling the program started with. A signal that came after a commit still
// waits in Pending.lateSignal.
void removeHandlers() {
  const sigset_t before = blockCaught();
  for (int i = 0; i < CAUGHT_COUNT; ++i) {
    if (Pending.installed[i]) sigaction(CAUGHT_SIGNALS[i], &Pending.previous[i], nullptr);
    Pending.installed[i] = false;
  }
  Pending.handling = false;
  Pending.committed = 0;
  restoreMask(before);
}

// Six letters and digits that differ from run to run and from try to try.
void randomLetters(char* out, unsigned attempt) {
  static constexpr char LETTERS[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  uint64_t x = static_cast<uint64_t>(now.tv_nsec) ^ (static_cast<uint64_t>(now.tv_sec) << 30) ^
               (static_cast<uint64_t>(getpid()) << 16) ^ (uint64_t{attempt} * 0x9E3779B97F4A7C15u);
  for (size_t i = 0; i < TEMP_RANDOM_LETTERS; ++i) {
    x ^= x >> 33;
    x *= 0xFF51AFD7ED558CCDu;
    x ^= x >> 29;
    out[i] = LETTERS[x % (sizeof LETTERS - 1)];
  }
}

// ---------------------------------------------------------------------------------------------
// Where the output goes.

struct Target {
  bool direct;       // written in place: no regular file (a device, a FIFO, a socket)
  bool exists;       // a regular file is there (its mode is kept)
  std::string path;  // the name of the file that is replaced, links followed
  struct stat info;  // of the existing file
};

std::string folderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string ownNameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Follows the symbolic links of path one by one to the name they end at (a link to a name that
// does not exist yet makes that name).
bool followLinks(std::string* path, struct stat* info, bool* found, int* error) {
  for (int hops = 0;; ++hops) {
    *found = lstat(path->c_str(), info) == 0;
    if (!*found || !S_ISLNK(info->st_mode)) return true;
    if (hops == LINK_HOPS) {
      setError(error, ELOOP);
      return false;
    }
    std::string link(PATH_MAX, '\0');
    const ssize_t n = readlink(path->c_str(), link.data(), link.size());
    if (n < 0) {
      setError(error, errno);
      return false;
    }
    link.resize(static_cast<size_t>(n));
    *path = link[0] == '/' ? link : folderOf(*path) + "/" + link;
  }
}

// What the name stands for is decided by stat, after every link, never by its spelling: only a
// regular file, or a name that does not exist yet, is replaced through a temporary file; a
// device, a FIFO or a socket is written in place, and so is a name that cannot be examined
// (the open then says why). A regular file reached through a link that names no folder entry
// (/proc/self/fd/N of a file that was deleted) has no name to replace and is written in place.
bool findTarget(const char* name, Target* target, int* error) {
  target->path = name;
  target->exists = false;
  target->direct = true;
  struct stat info {};
  const bool isFile = stat(name, &info) == 0;
  if (isFile ? !S_ISREG(info.st_mode) : errno != ENOENT) return true;
  bool found = false;
  // An existing file's own name, links resolved, is within the system's limit wherever the file
  // can be named at all; links followed one by one can make a longer name.
  char* resolved = isFile ? realpath(name, nullptr) : nullptr;
  if (resolved != nullptr) {
    target->path = resolved;
    std::free(resolved);
    found = lstat(target->path.c_str(), &target->info) == 0;
  } else if (!followLinks(&target->path, &target->info, &found, error)) {
    return false;
  }
  if (!found) {
    if (isFile && errno == ENAMETOOLONG) {
      // A file is there, but its name cannot be had: refused, never written over in place.
      setError(error, ENAMETOOLONG);
      return false;
    }
    // A name to make, unless the links end at no name although a file is there.
    target->direct = isFile || errno != ENOENT;
    return true;
  }
  if (!S_ISREG(target->info.st_mode)) return true;  // changed meanwhile: the open decides
  if (isFile && (target->info.st_dev != info.st_dev || target->info.st_ino != info.st_ino)) {
    return true;
  }
  target->exists = true;
  target->direct = false;
  return true;
}

// Opens the folder of path, to which the temporary file is relative, so that its name fits
// wherever the output's own name does. A folder that may be written but not read is opened for
// the names in it only (it cannot be synced then).
int openFolder(const std::string& path) {
  const std::string folder = folderOf(path);
  int fd = openRetrying(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
#ifdef O_PATH
  if (fd < 0 && errno == EACCES) {
    fd = openRetrying(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  }
#endif
  return fd;
}

// Creates the temporary file exclusively in folder, with the existing output's mode (and
// owner, where the user may give it), else 0666 less the umask. Registers it for the signal
// handler.
int createTemp(const Target& target, int folder, std::string* tempName) {
  *tempName = temporaryName<char>(ownNameOf(target.path), NAME_LIMIT);
  const mode_t mode = target.exists ? (target.info.st_mode & 07777) : 0666;
  for (unsigned attempt = 0; attempt < TEMP_ATTEMPTS; ++attempt) {
    randomLetters(tempName->data() + tempName->size() - TEMP_RANDOM_LETTERS, attempt);
    const sigset_t before = blockCaught();
    const int fd =
        openatRetrying(folder, tempName->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    const int reason = errno;
    if (fd >= 0) {
      Pending.folder = folder;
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

void forgetTemp(int folder, const std::string& tempName) {
  const sigset_t before = blockCaught();
  unlinkatRetrying(folder, tempName.c_str());
  Pending.active = 0;
  restoreMask(before);
  removeHandlers();
}

// Renames the temporary file over the output's name, with the caught signals held back, so
// that a signal meets either the temporary file or the committed output. Returns 0 or errno.
int renameIntoPlace(int folder, const std::string& tempName, const std::string& ownName) {
  const sigset_t before = blockCaught();
  int reason = 0;
  for (;;) {
    if (::renameat(folder, tempName.c_str(), folder, ownName.c_str()) == 0) break;
    if (errno == EINTR) continue;
    reason = errno;
    break;
  }
  if (reason == 0) {
    Pending.committed = 1;
    Pending.active = 0;
  }
  restoreMask(before);
  return reason;
}

// What outputOpen leaves in OutputFile::state.
struct OutputState {
  int fd = -1;
  bool direct = true;
  int folder = -1;  // of a replaced output
  std::string tempName;
  std::string ownName;
  int writeError = 0;  // the reason of the first write that failed
};

// The folder's entry of a renamed file reaches the disk with the folder. Where the system
// cannot sync a folder (EINVAL, ENOTSUP, a folder that may not be read) that is no failure: the
// file itself is synced. An error of the disk (EIO, ENOSPC, EDQUOT) is one.
int syncFolder(int folder) {
  if (fsyncRetrying(folder) == 0) return 0;
  return errno == EIO || errno == ENOSPC || errno == EDQUOT ? errno : 0;
}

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
  return openedStream(fd, "rb", error);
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

bool fileIsOnStandardStream(StandardStream stream, const char* name) {
  struct stat opened {};
  struct stat named {};
  const int fd = stream == STANDARD_INPUT ? STDIN_FILENO : STDOUT_FILENO;
  if (fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || stat(name, &named) != 0) {
    return false;
  }
  return opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

std::FILE* fileOpenStandardInput(int* error) {
  return openedStream(fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0), "rb", error);
}

// The streams are the system's descriptors behind fopencookie, and a seek reaches lseek, which
// fails on pipes, FIFOs, sockets and terminals.
bool fileCanSeek(std::FILE* stream) {
  if (std::fseek(stream, 0, SEEK_CUR) == 0) return true;
  std::clearerr(stream);
  return false;
}

// The stream holds nothing of its own (it is unbuffered), so a read of its descriptor goes on
// where stdio stands. A failure is handed to stdio by one read through the stream that answers
// with it, so that the stream's error indicator is set as by fread.
size_t fileRead(std::FILE* stream, void* bytes, size_t size) {
  FdCookie* cookie = cookieOf(stream);
  if (cookie == nullptr) return std::fread(bytes, 1, size, stream);
  if (cookie->readsAhead) {
    cookie->readsAhead = false;
    startReadAhead(*cookie);
  }
  char* at = static_cast<char*>(bytes);
  size_t done = 0;
  int failure = 0;
  if (cookie->reader != nullptr) {
    done = takeAhead(*cookie->reader, at, size, &failure);
  } else {
    while (done < size) {
      const ssize_t n = readRetrying(cookie->fd, at + done, size - done);
      if (n == 0) break;
      if (n < 0) {
        failure = errno;
        break;
      }
      done += static_cast<size_t>(n);
    }
  }
  if (failure != 0 && !std::ferror(stream)) {
    cookie->failNextRead = failure;
    std::clearerr(stream);  // an end met before does not hide the failure
    (void)std::fgetc(stream);
    cookie->failNextRead = 0;
  }
  return done;
}

// A pipe or a terminal is read as the conversion asks: a thread that blocks the signals would
// not be stopped by a terminal that a program in the background reads.
void fileReadAhead(std::FILE* stream) {
  FdCookie* cookie = cookieOf(stream);
  struct stat info {};
  if (cookie != nullptr && cookie->reader == nullptr && fstat(cookie->fd, &info) == 0 &&
      S_ISREG(info.st_mode)) {
    cookie->readsAhead = true;
  }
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
  return openedStream(fd, "w+b", error);
}

// An output's stream that fileWriteAt may write: fd is a regular file that is not appended to
// (O_APPEND would put every write at the end), and, for standard output, standard error is
// another file (else the messages would come between the document's bytes).
void allowWriteAt(std::FILE* stream, int fd, bool standard) {
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return;
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || (flags & O_APPEND) != 0) return;
  struct stat errors {};
  if (standard && fstat(STDERR_FILENO, &errors) == 0 && errors.st_dev == info.st_dev &&
      errors.st_ino == info.st_ino) {
    return;
  }
  const off_t start = ::lseek(fd, 0, SEEK_CUR);
  FdCookie* cookie = cookieOf(stream);
  if (start < 0 || cookie == nullptr) return;
  cookie->canWriteAt = true;
  cookie->start = start;
}

// An output's writes go to a writer thread, started at the first of them: a file, a pipe, a
// socket. A device (a terminal, /dev/null) is written at once, as the conversion's own writes
// (a terminal stops a program in the background that writes to it, where it is told to; a
// thread that blocks the signal would write on).
void writeInThread(std::FILE* stream) {
  FdCookie* cookie = cookieOf(stream);
  struct stat info {};
  if (cookie != nullptr && fstat(cookie->fd, &info) == 0 && !S_ISCHR(info.st_mode)) {
    cookie->threaded = true;
  }
}

// Everything outputOpen may leave behind goes: the stream, the temporary file, the folder.
void releaseOutput(OutputState* state) {
  if (state->folder >= 0) {
    if (!state->tempName.empty()) forgetTemp(state->folder, state->tempName);
    ::close(state->folder);
  }
  release(state);
}

bool outputOpen(OutputFile& output, const char* name, int* error) {
  output = OutputFile{};
  if (*name == '\0') {
    setError(error, ENOENT);
    return false;
  }
  Target target{};
  if (!findTarget(name, &target, error)) return false;
  OutputState* state = allocate<OutputState>();
  if (state == nullptr) {
    setError(error, ENOMEM);
    return false;
  }
  state->direct = target.direct;
  if (target.direct) {
    state->fd = openRetrying(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  } else {
    state->ownName = ownNameOf(target.path);
    state->folder = openFolder(target.path);
    // Replacing a file is a change of its folder, not of the file: a file the user may not
    // write is refused as opening it for writing would be.
    if (state->folder >= 0 && target.exists &&
        faccessat(state->folder, state->ownName.c_str(), W_OK, AT_EACCESS) != 0) {
      const int reason = errno;
      ::close(state->folder);
      state->folder = -1;
      errno = reason;
    }
    if (state->folder >= 0) {
      installHandlers();
      state->fd = createTemp(target, state->folder, &state->tempName);
      if (state->fd < 0) {
        const int reason = errno;
        state->tempName.clear();
        removeHandlers();
        errno = reason;
      }
    }
  }
  if (state->fd < 0) {
    setError(error, errno);
    releaseOutput(state);
    return false;
  }
  output.stream = streamOf(state->fd, "wb", !state->direct, &state->writeError);
  if (output.stream == nullptr) {
    setError(error, errno);
    releaseOutput(state);
    return false;
  }
  allowWriteAt(output.stream, state->fd, false);
  writeInThread(output.stream);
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
  OutputState* state = allocate<OutputState>();
  if (state == nullptr) {
    ::close(fd);
    setError(error, ENOMEM);
    return false;
  }
  output.stream = streamOf(fd, "wb", false, &state->writeError);
  if (output.stream == nullptr) {
    setError(error, errno);
    release(state);
    return false;
  }
  state->fd = fd;
  allowWriteAt(output.stream, fd, true);
  writeInThread(output.stream);
  output.state = state;
  return true;
}

bool fileCanWriteAt(std::FILE* stream) {
  const FdCookie* cookie = cookieOf(stream);
  return cookie != nullptr && cookie->canWriteAt;
}

bool fileWriteAt(std::FILE* stream, uint64_t offset, const void* bytes, size_t size) {
  FdCookie* cookie = cookieOf(stream);
  if (cookie == nullptr || !cookie->canWriteAt || offset > uint64_t{INT64_MAX}) return false;
  if (const int failure = finishWrites(*cookie); failure != 0) {
    errno = failure;
    return false;
  }
  const char* from = static_cast<const char*>(bytes);
  off_t at = cookie->start + static_cast<off_t>(offset);
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::pwrite(cookie->fd, from + done, size - done, at);
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) errno = ENOSPC;
    if (n <= 0) {
      keepWriteError(*cookie, errno);
      return false;
    }
    done += static_cast<size_t>(n);
    at += n;
  }
  return true;
}

bool outputCommit(OutputFile& output, int* error) {
  OutputState* state = static_cast<OutputState*>(output.state);
  if (state == nullptr) return false;
  FdCookie* cookie = cookieOf(output.stream);
  int reason = cookie != nullptr ? finishWrites(*cookie) : 0;
  errno = 0;
  if (reason == 0 && (std::fflush(output.stream) != 0 || std::ferror(output.stream))) {
    reason = state->writeError != 0 ? state->writeError : errno != 0 ? errno : EIO;
  }
  // A file system that has nothing to sync for this file (EINVAL) is no failure.
  if (reason == 0 && !state->direct && fsyncRetrying(state->fd) != 0 && errno != EINVAL) {
    reason = errno;
  }
  errno = 0;
  if (std::fclose(output.stream) != 0 && reason == 0) reason = errno ? errno : EIO;
  output.stream = nullptr;
  if (!state->direct) {
    if (reason == 0) reason = renameIntoPlace(state->folder, state->tempName, state->ownName);
    if (reason == 0) {
      state->tempName.clear();  // it is the output now
      output.folderError = syncFolder(state->folder);
    }
  }
  releaseOutput(state);
  output.state = nullptr;
  if (reason != 0) setError(error, reason);
  return reason == 0;
}

int outputAbort(OutputFile& output) {
  OutputState* state = static_cast<OutputState*>(output.state);
  std::FILE* stream = output.stream;
  output.stream = nullptr;
  output.state = nullptr;
  if (state == nullptr) {
    if (stream != nullptr) std::fclose(stream);
    return 0;
  }
  if (stream != nullptr) std::fclose(stream);  // a write that fails only now says why too
  const int reason = state->writeError;
  releaseOutput(state);
  return reason;
}

void outputSettle() {
  if (Pending.handling) removeHandlers();
  const int late = Pending.lateSignal;
  Pending.lateSignal = 0;
  if (late != 0) raise(late);
}

bool outputInterrupted() { return Pending.lateSignal != 0; }
