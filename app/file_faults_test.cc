// What a conversion leaves when its files fail or it is stopped: every file call of a small
// conversion failed in turn (a preloaded library, testing/fault_shim.cc), a conversion
// interrupted by a signal or killed, and the outputs that are written in place or through a
// link. An existing output is either the old file exactly or the complete new one.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/report.h"
#include "files/temp_name.h"
#include "testing/test_util.h"

namespace {

const std::string RUNNING(BATCH_RUNNING);
const std::string DONE(BATCH_DONE);
const std::string WRITE_FAILED(BATCH_WRITE_FAILED);
const std::string OLD_OUTPUT = "the user's old output, which must survive a failed conversion\n";

// Runs kalven in dir with the fault library preloaded: the nth call of kind fails with error
// (no fault when kind is empty); counts, when not empty, is the file the library writes its
// call counts to. TMPDIR is tmpdir.
// errors, when given, receives standard error.
// alsoInChild, when given, runs in the child first. Without threads (KALVEN_FAULT_NO_THREAD in
// the environment) no thread can be made.
RunResult runWithFault(const std::vector<std::string>& args, const std::string& dir,
                       const std::string& tmpdir, const std::string& kind, long n,
                       const std::string& error, const std::string& counts = "",
                       std::string* errors = nullptr,
                       const std::function<bool()>& alsoInChild = nullptr) {
  std::string ignored;  // the messages of the files that cannot be opened
  return runProgram(
      KALVEN_BINARY, args, dir,
      [&] {
        if (alsoInChild && !alsoInChild()) return false;
        setenv("LD_PRELOAD", KALVEN_FAULT_SHIM, 1);
        // The library comes ahead of a sanitizer runtime, which would else refuse to start.
        const char* asan = std::getenv("ASAN_OPTIONS");
        setenv("ASAN_OPTIONS",
               (std::string(asan ? asan : "") + ":verify_asan_link_order=0").c_str(), 1);
        setenv("TMPDIR", tmpdir.c_str(), 1);
        if (!kind.empty()) {
          setenv("KALVEN_FAULT_CALL", kind.c_str(), 1);
          setenv("KALVEN_FAULT_N", std::to_string(n).c_str(), 1);
          setenv("KALVEN_FAULT_ERRNO", error.c_str(), 1);
        }
        if (!counts.empty()) setenv("KALVEN_FAULT_COUNT", counts.c_str(), 1);
        return true;
      },
      errors != nullptr ? errors : &ignored);
}

std::map<std::string, long> readCounts(const std::string& path) {
  std::map<std::string, long> counts;
  std::ifstream in(path);
  std::string kind;
  long count = 0;
  while (in >> kind >> count) counts[kind] = count;
  return counts;
}

struct Direction {
  const char* name;
  const char* flag;
  const char* input;
  std::string bytes;
  const char* output;
};

// A few objects each way: bold, a header, a field, an accented letter, line ends.
const Direction DIRECTIONS[] = {
    {"Memo to RTF", "/d", "in.doc",
     "Hi " + hex("FF 04 21 03 FF") + "you" + hex("FF 04 20 03 FF 0D 0A 82") + "end", "out.rtf"},
    {"RTF to Memo", "/r", "in.rtf",
     "{\\rtf1\\ansi{\\header Page \\chpgn}{\\b bold}\\par \\'e9 plain{\\ul under}}", "out.doc"},
};

const char* const KINDS[] = {"open", "read", "write", "fsync", "close", "rename"};
const char* const ERRORS[] = {"EIO", "ENOSPC", "EINTR"};

// Both with the output's writer thread and the input's read-ahead thread and without them
// (where none can be made, the reads and writes are made at once): the same calls, and the same
// outcome of each failure.
TEST(FileFaults, EveryFailedCallLeavesTheOldOutputOrTheNewOneAndAnHonestStatus) {
  int points = 0;
  std::map<std::string, std::map<std::string, long>> threadedCounts;
  for (const bool threads : {true, false}) {
    SCOPED_TRACE(threads ? "threads" : "no thread");
    if (!threads) setenv("KALVEN_FAULT_NO_THREAD", "1", 1);
    for (const Direction& d : DIRECTIONS) {
      SCOPED_TRACE(d.name);
      ScopedTempDir dir;
      ScopedTempDir tmp;
      const std::string input = dir.file(d.input);
      const std::string output = dir.file(d.output);
      writeFile(input, d.bytes);
      writeFile(output, OLD_OUTPUT);
      const std::vector<std::string> args = {d.flag, d.input, d.output};
      const std::set<std::string> files = {d.input, d.output};

      // The clean run: the new output, and how many calls of each kind the conversion makes.
      const RunResult clean = runWithFault(args, dir.path(), tmp.path(), "", 0, "", dir.file("n"));
      ASSERT_EQ(0, clean.exitCode) << clean.output;
      ASSERT_EQ(RUNNING + DONE, clean.output);
      const std::string fresh = readFile(output);
      ASSERT_NE(OLD_OUTPUT, fresh);
      const std::map<std::string, long> counts = readCounts(dir.file("n"));
      std::filesystem::remove(dir.file("n"));
      // The input, the temporary output, the staging file or the folder: each kind is used.
      for (const char* kind : KINDS) EXPECT_GT(counts.at(kind), 0) << kind;
      // A writer thread for the output and, for a Memo document, a read-ahead thread for the
      // input, or an attempt at each; the same calls either way, but for the read of the end
      // that the read-ahead thread does not repeat.
      EXPECT_EQ(std::string(d.flag) == "/d" ? 2 : 1, counts.at("thread"));
      if (threads) {
        threadedCounts[d.name] = counts;
      } else {
        std::map<std::string, long> threaded = threadedCounts[d.name];
        EXPECT_LE(threaded.at("read"), counts.at("read"));
        EXPECT_GE(threaded.at("read") + 1, counts.at("read"));
        threaded["read"] = counts.at("read");
        EXPECT_EQ(threaded, counts);
      }

      for (const char* kind : KINDS) {
        for (long n = 1; n <= counts.at(kind); ++n) {
          for (const char* error : ERRORS) {
            SCOPED_TRACE(std::string(kind) + " #" + std::to_string(n) + " " + error);
            ++points;
            writeFile(output, OLD_OUTPUT);
            std::string errors;
            const RunResult r =
                runWithFault(args, dir.path(), tmp.path(), kind, n, error, "", &errors);
            const std::string now = readFile(output);
            EXPECT_LT(r.exitCode, 128) << "ended by a signal";
            EXPECT_EQ(d.bytes, readFile(input));
            EXPECT_TRUE(now == OLD_OUTPUT || now == fresh) << toHex(now.substr(0, 64));
            // The last sync is the folder's, after the rename: the new output is in place, and
            // a failure of it is said and is status 4.
            const bool folderSync = std::string(kind) == "fsync" && n == counts.at("fsync");
            if (folderSync && std::string(error) != "EINTR") {
              EXPECT_EQ(4, r.exitCode);
              EXPECT_EQ(fresh, now);
              EXPECT_EQ(RUNNING + DONE, r.output);
              EXPECT_EQ(std::string("kalven: ") + d.output +
                            " is in place, but its folder could not be flushed to the disk: " +
                            std::strerror(std::string(error) == "EIO" ? EIO : ENOSPC) + "\n",
                        errors);
            } else {
              // Only a clean end puts the new output in place, and only a failure keeps the old.
              EXPECT_EQ(r.exitCode == 0, now == fresh) << r.exitCode;
            }
            if (std::string(error) == "EINTR") {
              // An interrupted call is repeated, never reported.
              EXPECT_EQ(0, r.exitCode);
              EXPECT_EQ(clean.output, r.output);
            }
            // A write, a sync or a rename that fails is never a clean end; a failed rename says
            // why.
            const bool mustFail = std::string(kind) == "write" || std::string(kind) == "rename" ||
                                  std::string(kind) == "fsync";
            if (mustFail && std::string(error) != "EINTR") {
              EXPECT_NE(0, r.exitCode);
            }
            if (std::string(kind) == "rename" && std::string(error) != "EINTR") {
              EXPECT_NE(std::string::npos,
                        errors.find(std::strerror(std::string(error) == "EIO" ? EIO : ENOSPC)))
                  << errors;
            }
            EXPECT_TRUE(r.exitCode == 0 || r.exitCode == 2 || r.exitCode == 3 || r.exitCode == 4)
                << r.exitCode;
            EXPECT_EQ(files, filesIn(dir.path()));
            EXPECT_TRUE(filesIn(tmp.path()).empty());
          }
        }
      }
    }
  }
  unsetenv("KALVEN_FAULT_NO_THREAD");
  std::printf("file fault points tried: %d\n", points);
}

// An output that cannot be written at an offset (standard output appended to a file) takes the
// RTF direction's body through the staging file: every failed call of that route too ends with
// an honest status and says which file failed, and leaves no staging file.
TEST(FileFaults, EveryFailedCallThroughTheStagingFileHasAnHonestStatus) {
  const Direction& d = DIRECTIONS[1];
  ScopedTempDir dir;
  ScopedTempDir tmp;
  writeFile(dir.file(d.input), d.bytes);
  ASSERT_EQ(0, runKalven({d.flag, d.input, "expected.doc"}, dir.path()).exitCode);
  const std::string fresh = readFile(dir.file("expected.doc"));
  std::filesystem::remove(dir.file("expected.doc"));
  const std::string output = dir.file(d.output);
  const auto appendToOutput = [&] {
    const int fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0644);
    return fd >= 0 && dup2(fd, STDOUT_FILENO) >= 0 && close(fd) == 0;
  };
  const std::vector<std::string> args = {d.flag, d.input, "-"};
  std::string errors;
  const RunResult clean =
      runWithFault(args, dir.path(), tmp.path(), "", 0, "", dir.file("n"), &errors, appendToOutput);
  ASSERT_EQ(0, clean.exitCode) << errors;
  ASSERT_EQ(RUNNING + DONE, errors);
  ASSERT_EQ(fresh, readFile(output));  // the same document as through the other route
  const std::map<std::string, long> counts = readCounts(dir.file("n"));
  std::filesystem::remove(dir.file("n"));
  // The input and the staging file are opened; nothing is synced or renamed in place.
  EXPECT_EQ(2, counts.at("open"));
  EXPECT_EQ(0, counts.at("rename"));
  const std::string staging = "the temporary body file could not be written completely";
  int points = 0;
  for (const char* kind : {"open", "read", "write", "close"}) {
    for (long n = 1; n <= counts.at(kind); ++n) {
      for (const char* error : ERRORS) {
        SCOPED_TRACE(std::string(kind) + " #" + std::to_string(n) + " " + error);
        ++points;
        const RunResult r =
            runWithFault(args, dir.path(), tmp.path(), kind, n, error, "", &errors, appendToOutput);
        const std::string now = readFile(output);
        EXPECT_TRUE(r.exitCode == 0 || r.exitCode == 2 || r.exitCode == 4) << r.exitCode;
        // Written in place: a failure may leave what was written, a clean end the whole.
        if (r.exitCode == 0) {
          EXPECT_EQ(fresh, now);
        }
        if (std::string(error) == "EINTR") {
          EXPECT_EQ(0, r.exitCode);
          EXPECT_EQ(RUNNING + DONE, errors);
        } else if (std::string(kind) == "write") {
          // The staging file's or the output's: either is said.
          EXPECT_EQ(4, r.exitCode);
          EXPECT_TRUE(errors.find(staging) != std::string::npos ||
                      errors.find("kalven: cannot write output \"-\"") != std::string::npos)
              << errors;
        } else if (std::string(kind) == "read") {
          // The input's or the staging file's read back.
          EXPECT_EQ(4, r.exitCode);
          EXPECT_TRUE(errors.find(staging) != std::string::npos ||
                      errors.find("could not be read completely") != std::string::npos)
              << errors;
        } else if (std::string(kind) == "open" && n == 2) {
          EXPECT_EQ(4, r.exitCode);
          EXPECT_NE(std::string::npos, errors.find("no temporary file for the body")) << errors;
        }
        EXPECT_EQ((std::set<std::string>{d.input, d.output}), filesIn(dir.path()));
        EXPECT_TRUE(filesIn(tmp.path()).empty());
      }
    }
  }
  std::printf("staged file fault points tried: %d\n", points);
}

// Standard output onto a regular file takes the body straight (no staging file is needed, so
// none is missed), after what the file holds before it; where standard error is the same file,
// the messages would come between the bytes, and the body is staged as before.
TEST(FileFaults, StandardOutputOntoAFileIsWrittenAtItsOwnOffset) {
  ScopedTempDir dir;
  const Direction& d = DIRECTIONS[1];
  writeFile(dir.file(d.input), d.bytes);
  ASSERT_EQ(0, runKalven({d.flag, d.input, "expected.doc"}, dir.path()).exitCode);
  const std::string fresh = readFile(dir.file("expected.doc"));
  const std::string output = dir.file(d.output);
  for (bool sharedWithErrors : {false, true}) {
    SCOPED_TRACE(sharedWithErrors);
    const RunResult r = runProgram(KALVEN_BINARY, {d.flag, d.input, "-"}, dir.path(), [&] {
      const int fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd < 0 || write(fd, "before", 6) != 6 || dup2(fd, STDOUT_FILENO) < 0) return false;
      if (sharedWithErrors && dup2(fd, STDERR_FILENO) < 0) return false;
      setenv("TMPDIR", sharedWithErrors ? dir.path().c_str() : "/nonexistent-kalven-dir", 1);
      return close(fd) == 0;
    });
    EXPECT_EQ(0, r.exitCode);
    EXPECT_EQ(sharedWithErrors ? "before" + RUNNING + fresh + DONE : "before" + fresh,
              readFile(output));
  }
  EXPECT_EQ((std::set<std::string>{d.input, d.output, "expected.doc"}), filesIn(dir.path()));
}

// The input and the staging file are read straight into the converters' blocks, and the output
// written from them: a few system calls for megabytes, where a stream read one byte at a time
// would make millions.
TEST(FileFaults, FilesAreReadAndWrittenInLargeBlocks) {
  const std::string text(4u << 20, 'x');
  const struct {
    const char* flag;
    std::string bytes;
  } CASES[] = {{"/d", text}, {"/r", "{\\rtf1 " + text + "}"}};
  for (const auto& c : CASES) {
    SCOPED_TRACE(c.flag);
    ScopedTempDir dir;
    ScopedTempDir tmp;
    writeFile(dir.file("in"), c.bytes);
    const RunResult r =
        runWithFault({c.flag, "in", "out"}, dir.path(), tmp.path(), "", 0, "", dir.file("n"));
    ASSERT_EQ(0, r.exitCode) << r.output;
    const std::map<std::string, long> counts = readCounts(dir.file("n"));
    // 4 MiB in blocks of 64 KiB at least: 64 reads of the input, as many of the staging file.
    EXPECT_GT(counts.at("read"), 0);
    EXPECT_LT(counts.at("read"), 200);
    EXPECT_LT(counts.at("write"), 200);
  }
}

// A Memo document large enough that a conversion of it is still running when the test stops it.
std::string bigMemoDocument() {
  std::string doc;
  const std::string line = "A line of text with " + hex("FF 04 21 03 FF") + "bold" +
                           hex("FF 04 20 03 FF") + " words in it." + hex("0D 0A");
  while (doc.size() < (48u << 20)) doc += line;
  return doc;
}

// Starts kalven /d in.doc out.rtf in dir and waits until its temporary output holds bytes.
// Returns the process id, or -1 when the conversion ended first.
pid_t startAndWaitForTemp(const std::string& dir) {
  const pid_t pid = fork();
  if (pid == 0) {
    const rlimit noCore{0, 0};  // SIGQUIT and SIGXCPU would leave a core file
    setrlimit(RLIMIT_CORE, &noCore);
    if (chdir(dir.c_str()) != 0) _exit(127);
    const int devNull = open("/dev/null", O_WRONLY);
    dup2(devNull, STDOUT_FILENO);
    execl(KALVEN_BINARY, KALVEN_BINARY, "/d", "in.doc", "out.rtf", static_cast<char*>(nullptr));
    _exit(127);
  }
  const std::regex temp(R"(\.out\.rtf\.kalven-[A-Za-z0-9]{6})");
  for (;;) {
    for (const std::string& name : filesIn(dir)) {
      if (std::regex_match(name, temp) && std::filesystem::file_size(dir + "/" + name) > 0) {
        return pid;
      }
    }
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return -1;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
}

TEST(FileFaults, ASignalDuringAConversionRemovesTheTemporaryFileAndKeepsTheOldOutput) {
  ScopedTempDir dir;
  writeFile(dir.file("in.doc"), bigMemoDocument());
  for (int signal :
       {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGXCPU}) {
    SCOPED_TRACE(strsignal(signal));
    writeFile(dir.file("out.rtf"), OLD_OUTPUT);
    const pid_t pid = startAndWaitForTemp(dir.path());
    ASSERT_GT(pid, 0) << "the conversion ended before it could be stopped";
    kill(pid, signal);
    int status = 0;
    ASSERT_EQ(pid, waitpid(pid, &status, 0));
    // Ended by the signal itself, as a shell shows with 128 + signal.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
    EXPECT_EQ(OLD_OUTPUT, readFile(dir.file("out.rtf")));
    EXPECT_EQ((std::set<std::string>{"in.doc", "out.rtf"}), filesIn(dir.path()));
  }
}

TEST(FileFaults, KillNineLeavesTheOldOutputAndATemporaryFileOfTheDocumentedName) {
  ScopedTempDir dir;
  writeFile(dir.file("in.doc"), bigMemoDocument());
  writeFile(dir.file("out.rtf"), OLD_OUTPUT);
  const pid_t pid = startAndWaitForTemp(dir.path());
  ASSERT_GT(pid, 0) << "the conversion ended before it could be stopped";
  kill(pid, SIGKILL);
  int status = 0;
  ASSERT_EQ(pid, waitpid(pid, &status, 0));
  EXPECT_EQ(OLD_OUTPUT, readFile(dir.file("out.rtf")));
  std::set<std::string> left = filesIn(dir.path());
  left.erase("in.doc");
  left.erase("out.rtf");
  ASSERT_EQ(1u, left.size());
  EXPECT_TRUE(std::regex_match(*left.begin(), std::regex(R"(\.out\.rtf\.kalven-[A-Za-z0-9]{6})")))
      << *left.begin();
}

mode_t modeOf(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return 0;
  return info.st_mode & 07777;
}

TEST(FileFaults, TheReplacedOutputKeepsItsModeItsLinksTargetAndBadContentIsStillWritten) {
  ScopedTempDir dir;
  writeFile(dir.file("in.rtf"), "{\\rtf1 x}");
  writeFile(dir.file("bad.rtf"), "{\\rtf1 x");  // a group left open: status 3, a whole document
  const RunResult expected = runKalven({"/r", "in.rtf", "expected.doc"}, dir.path());
  ASSERT_EQ(0, expected.exitCode);
  const std::string fresh = readFile(dir.file("expected.doc"));

  // The mode of an existing output stays; a new one has 0666 less the umask.
  writeFile(dir.file("kept.doc"), OLD_OUTPUT);
  ASSERT_EQ(0, chmod(dir.file("kept.doc").c_str(), 0640));
  EXPECT_EQ(0, runKalven({"/r", "in.rtf", "kept.doc"}, dir.path()).exitCode);
  EXPECT_EQ(fresh, readFile(dir.file("kept.doc")));
  EXPECT_EQ(0640u, modeOf(dir.file("kept.doc")));
  const mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(0666u & ~mask, modeOf(dir.file("expected.doc")));

  // A link: the file it points to is replaced, in its own folder; the link stays a link.
  std::filesystem::create_directory(dir.file("elsewhere"));
  writeFile(dir.file("elsewhere/target.doc"), OLD_OUTPUT);
  ASSERT_EQ(0, symlink("elsewhere/target.doc", dir.file("link.doc").c_str()));
  EXPECT_EQ(0, runKalven({"/r", "in.rtf", "link.doc"}, dir.path()).exitCode);
  EXPECT_TRUE(std::filesystem::is_symlink(dir.file("link.doc")));
  EXPECT_EQ(fresh, readFile(dir.file("elsewhere/target.doc")));
  EXPECT_EQ(std::set<std::string>{"target.doc"}, filesIn(dir.file("elsewhere")));

  // Bad content still gives the whole document of what was read, in the output's place.
  writeFile(dir.file("bad.doc"), OLD_OUTPUT);
  EXPECT_EQ(3, runKalven({"/r", "bad.rtf", "bad.doc"}, dir.path()).exitCode);
  EXPECT_EQ(fresh, readFile(dir.file("bad.doc")));

  EXPECT_EQ((std::set<std::string>{"bad.doc", "bad.rtf", "elsewhere", "expected.doc", "in.rtf",
                                   "kept.doc", "link.doc"}),
            filesIn(dir.path()));
}

TEST(FileFaults, AnOutputThatIsNoRegularFileIsWrittenInPlace) {
  ScopedTempDir dir;
  writeFile(dir.file("in.rtf"), "{\\rtf1 x}");
  ASSERT_EQ(0, runKalven({"/r", "in.rtf", "expected.doc"}, dir.path()).exitCode);
  const std::string fresh = readFile(dir.file("expected.doc"));

  // A FIFO: the document comes out of it, and the FIFO stays.
  ASSERT_EQ(0, mkfifo(dir.file("pipe").c_str(), 0600));
  std::string read;
  std::thread reader([&] { read = readFile(dir.file("pipe")); });
  EXPECT_EQ(0, runKalven({"/r", "in.rtf", "pipe"}, dir.path()).exitCode);
  reader.join();
  EXPECT_EQ(fresh, read);
  struct stat info {};
  ASSERT_EQ(0, lstat(dir.file("pipe").c_str(), &info));
  EXPECT_TRUE(S_ISFIFO(info.st_mode));

  // Standard output, whatever it is (here the test's pipe): the document comes out there.
  const RunResult r = runKalven({"/r", "in.rtf", "/dev/stdout"}, dir.path());
  EXPECT_EQ(0, r.exitCode);
  EXPECT_NE(std::string::npos, r.output.find(fresh));
  EXPECT_EQ((std::set<std::string>{"expected.doc", "in.rtf", "pipe"}), filesIn(dir.path()));
}

TEST(TemporaryName, FitsInOneNameAndIsNeverCutInsideACharacter) {
  struct Case {
    std::string own;
    std::string expected;  // without the random letters
  };
  const std::string e = "\xC3\xA9";  // é, two bytes
  const Case cases[] = {
      {"out.rtf", ".out.rtf.kalven-"},
      {std::string(240, 'n'), "." + std::string(240, 'n') + ".kalven-"},
      {std::string(255, 'n'), "." + std::string(240, 'n') + ".kalven-"},
      // The cut would fall between the two bytes of the last é: it goes before it.
      {std::string(239, 'n') + e + "x", "." + std::string(239, 'n') + ".kalven-"},
      {std::string(238, 'n') + e + "x", "." + std::string(238, 'n') + e + ".kalven-"},
  };
  for (const Case& c : cases) {
    const std::string name = temporaryName<char>(c.own, 255);
    EXPECT_EQ(c.expected + "XXXXXX", name);
    EXPECT_LE(name.size(), 255u);
  }
  // UTF-16 units on Windows: a surrogate pair stays whole.
  const std::wstring pair = L"\xD83D\xDE00";
  EXPECT_EQ(L"." + std::wstring(239, L'n') + L".kalven-XXXXXX",
            temporaryName<wchar_t>(std::wstring(239, L'n') + pair, 255));
}

// ---------------------------------------------------------------------------------------------
// Hostile surroundings: odd spellings of an ordinary file, closed descriptors and pipes, file
// size and memory limits, endless and unreadable inputs, long names, real full disks.

const std::string UNKNOWN_OBJECT = hex("FF 06 77 01 02 05 FF");

// A Memo document of a text with an unknown object every few bytes, of about size bytes: a
// conversion of it writes a report line for each.
std::string reportingMemoDocument(size_t size) {
  std::string doc;
  while (doc.size() < size) doc += "Some text " + UNKNOWN_OBJECT;
  return doc;
}

std::string temporaryFilesIn(const std::string& dir) {
  std::string found;
  for (const std::string& name : filesIn(dir)) {
    if (name.find(".kalven-") != std::string::npos) found += name + " ";
  }
  return found;
}

TEST(Surroundings, AnOrdinaryFileIsReplacedAsAWholeHoweverItsNameIsSpelled) {
  ScopedTempDir dir;
  const std::string doc = "Hi " + hex("FF 04 21 03 FF") + "you";
  writeFile(dir.file("in.doc"), doc);
  ASSERT_EQ(0, runKalven({"/d", "in.doc", "expected.rtf"}, dir.path()).exitCode);
  const std::string fresh = readFile(dir.file("expected.rtf"));
  // /dev/shm is a real tmpfs on most systems: an ordinary folder whose name begins with /dev/.
  std::string shmDir;
  {
    char name[] = "/dev/shm/kalven-test-XXXXXX";
    if (mkdtemp(name) != nullptr) shmDir = name;
  }
  struct Case {
    std::string name;    // as given on the command line (run in dir)
    std::string actual;  // the file it names
  };
  std::vector<Case> cases = {
      {"/proc/self/cwd/out.rtf", dir.file("out.rtf")},
      {"/dev/.." + dir.file("out.rtf"), dir.file("out.rtf")},
      {"link.rtf", dir.file("out.rtf")},  // a link to /dev/../DIR/out.rtf
  };
  ASSERT_EQ(0, symlink(("/dev/.." + dir.file("out.rtf")).c_str(), dir.file("link.rtf").c_str()));
  if (!shmDir.empty()) {
    cases.push_back({shmDir + "/out.rtf", shmDir + "/out.rtf"});
  } else {
    std::printf("no folder can be made in /dev/shm here: that spelling is not tried\n");
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string folder = std::filesystem::path(c.actual).parent_path().string();
    // A failed write keeps the old output byte for byte.
    writeFile(c.actual, OLD_OUTPUT);
    const RunResult failed =
        runWithFault({"/d", "in.doc", c.name}, dir.path(), dir.path(), "write", 1, "ENOSPC");
    EXPECT_EQ(4, failed.exitCode);
    EXPECT_EQ(OLD_OUTPUT, readFile(c.actual));
    EXPECT_EQ("", temporaryFilesIn(folder));
    // A clean run puts a new file in place: a second name of the old file keeps the old
    // document, which a write in place would have overwritten.
    const std::string second = folder + "/second.rtf";
    ASSERT_EQ(0, link(c.actual.c_str(), second.c_str()));
    EXPECT_EQ(0, runKalven({"/d", "in.doc", c.name}, dir.path()).exitCode);
    EXPECT_EQ(fresh, readFile(c.actual));
    EXPECT_EQ(OLD_OUTPUT, readFile(second));
    EXPECT_EQ("", temporaryFilesIn(folder));
    std::filesystem::remove(second);
  }
  EXPECT_TRUE(std::filesystem::is_symlink(dir.file("link.rtf")));
  if (!shmDir.empty()) std::filesystem::remove_all(shmDir);
}

TEST(Surroundings, ClosedStandardDescriptorsNeverReceiveTheDocument) {
  ScopedTempDir dir;
  const std::string doc = reportingMemoDocument(200);
  writeFile(dir.file("in.doc"), doc);
  const RunResult expected = runKalven({"/d", "in.doc", "expected.rtf"}, dir.path());
  ASSERT_EQ(3, expected.exitCode);
  const std::string fresh = readFile(dir.file("expected.rtf"));
  for (const std::vector<int>& closed : {std::vector<int>{0, 1}, std::vector<int>{0, 1, 2},
                                         std::vector<int>{1}, std::vector<int>{2}}) {
    SCOPED_TRACE(testing::PrintToString(closed));
    writeFile(dir.file("out.rtf"), OLD_OUTPUT);
    const RunResult r = runProgram(KALVEN_BINARY, {"/d", "in.doc", "out.rtf"}, dir.path(), [&] {
      for (int fd : closed) close(fd);
      return true;
    });
    EXPECT_EQ(3, r.exitCode);
    EXPECT_EQ(fresh, readFile(dir.file("out.rtf")));
    EXPECT_EQ("", temporaryFilesIn(dir.path()));
  }
}

// Standard output appended to the input's own file ("-" as the output, with the input named or
// standard input too): the conversion would read what it writes, for ever. Refused, as a named
// output of the input's file is, and the input kept.
TEST(Surroundings, StandardOutputOntoTheInputsFileIsRefused) {
  ScopedTempDir dir;
  const std::string doc = "Hi " + hex("FF 04 21 03 FF") + "you";
  writeFile(dir.file("in.doc"), doc);
  for (const std::string input : {"in.doc", "-"}) {
    SCOPED_TRACE(input);
    std::string errors;
    const RunResult r = runProgram(
        KALVEN_BINARY, {"/d", input, "-"}, dir.path(),
        [&] {
          const int in = open(dir.file("in.doc").c_str(), O_RDONLY);
          const int out = open(dir.file("in.doc").c_str(), O_WRONLY | O_APPEND);
          return in >= 0 && out >= 0 && dup2(in, STDIN_FILENO) >= 0 &&
                 dup2(out, STDOUT_FILENO) >= 0;
        },
        &errors);
    EXPECT_EQ(2, r.exitCode);
    EXPECT_EQ(doc, readFile(dir.file("in.doc")));
    EXPECT_EQ(0u, errors.find("kalven: cannot open output \"-\": the same file as the input \"" +
                              input + "\"\n"))
        << errors;
  }
  // A device shared by both streams (a terminal, the null device) is no file that is read back.
  const RunResult device = runProgram(KALVEN_BINARY, {"/d", "-", "-"}, dir.path(), [] {
    const int null = open("/dev/null", O_RDWR);
    return null >= 0 && dup2(null, STDIN_FILENO) >= 0 && dup2(null, STDOUT_FILENO) >= 0;
  });
  EXPECT_EQ(0, device.exitCode);
}

// Runs kalven in dir with standard output a pipe whose reading end is closed.
RunResult runIntoClosedPipe(const std::vector<std::string>& args, const std::string& dir,
                            std::string* errors) {
  return runProgram(
      KALVEN_BINARY, args, dir,
      [] {
        int fds[2];
        if (pipe(fds) != 0 || dup2(fds[1], STDOUT_FILENO) < 0) return false;
        close(fds[0]);
        close(fds[1]);
        return true;
      },
      errors);
}

TEST(Surroundings, AClosedPipeOrTheFileSizeLimitIsAWriteFailureNotTheEnd) {
  ScopedTempDir dir;
  // Report lines enough to fill the console's buffer many times over during the conversion.
  writeFile(dir.file("in.doc"), reportingMemoDocument(1 << 20));
  ASSERT_EQ(3, runKalven({"/d", "in.doc", "expected.rtf"}, dir.path()).exitCode);
  const std::string fresh = readFile(dir.file("expected.rtf"));
  ASSERT_GT(fresh.size(), 100000u);

  // The console closed: the document is written and the status is the conversion's.
  std::string errors;
  writeFile(dir.file("out.rtf"), OLD_OUTPUT);
  EXPECT_EQ(3, runIntoClosedPipe({"/d", "in.doc", "out.rtf"}, dir.path(), &errors).exitCode);
  EXPECT_EQ(fresh, readFile(dir.file("out.rtf")));
  // The document itself into the closed pipe: a write failure.
  EXPECT_EQ(4, runIntoClosedPipe({"/d", "in.doc", "/dev/stdout"}, dir.path(), &errors).exitCode);
  EXPECT_NE(std::string::npos, errors.find(std::strerror(EPIPE))) << errors;
  // And as "-", whose messages share standard error with the reason.
  EXPECT_EQ(4, runIntoClosedPipe({"/d", "in.doc", "-"}, dir.path(), &errors).exitCode);
  EXPECT_NE(std::string::npos,
            errors.find("kalven: cannot write output \"-\": " + std::string(std::strerror(EPIPE))))
      << errors;

  // A file size limit below the document's size (the output, or the staging file of RTF to
  // Memo): status 4, the old output kept, the reason said.
  writeFile(dir.file("in.rtf"), "{\\rtf1 " + std::string(300000, 'a') + "}");
  for (const auto& [args, output] :
       {std::pair<std::vector<std::string>, std::string>{{"/d", "in.doc", "out.rtf"}, "out.rtf"},
        {{"/r", "in.rtf", "out.doc"}, "out.doc"}}) {
    SCOPED_TRACE(output);
    writeFile(dir.file(output), OLD_OUTPUT);
    const RunResult r = runProgram(
        KALVEN_BINARY, args, dir.path(),
        [] {
          const rlimit limit{65536, 65536};
          return setrlimit(RLIMIT_FSIZE, &limit) == 0;
        },
        &errors);
    EXPECT_EQ(4, r.exitCode);
    EXPECT_EQ(OLD_OUTPUT, readFile(dir.file(output)));
    if (output == "out.rtf") {
      EXPECT_EQ(
          "kalven: cannot write output \"out.rtf\": " + std::string(std::strerror(EFBIG)) + "\n",
          errors);
    }
  }
  EXPECT_EQ((std::set<std::string>{"expected.rtf", "in.doc", "in.rtf", "out.doc", "out.rtf"}),
            filesIn(dir.path()));
}

// In a child about to run the program: standard input becomes a pipe from a process of its own
// that writes bytes, and then, when endless, letters until the pipe is closed.
bool pipeIntoStandardInput(const std::string& bytes, bool endless) {
  int fds[2];
  if (pipe(fds) != 0) return false;
  if (fork() == 0) {
    close(fds[0]);
    if (write(fds[1], bytes.data(), bytes.size()) < 0) _exit(0);
    const std::string more(65536, 'a');
    while (endless && write(fds[1], more.data(), more.size()) > 0) {
    }
    _exit(0);
  }
  close(fds[1]);
  dup2(fds[0], STDIN_FILENO);
  close(fds[0]);
  return true;
}

TEST(Surroundings, AnEndlessInputStopsOnceTheOutputCannotBeWritten) {
  ScopedTempDir dir;
  // A limit on the processor time ends the test's program should it read on for ever.
  const auto limited = [] {
    const rlimit cpu{20, 20};
    const rlimit size{1 << 20, 1 << 20};
    return setrlimit(RLIMIT_CPU, &cpu) == 0 && setrlimit(RLIMIT_FSIZE, &size) == 0;
  };
  // Standard input an endless text (RTF or not).
  const auto endlessPipe = [&](const std::string& start) {
    return [&, start] { return limited() && pipeIntoStandardInput(start, true); };
  };
  // Memo to RTF onto a full disk and under a file size limit; RTF to Memo, whose body is
  // staged, under a file size limit: status 4. An endless pipe the same, by its name or as "-".
  struct Case {
    std::vector<std::string> args;
    std::function<bool()> inChild;
    int exitCode;
  };
  writeFile(dir.file("big.rtf"), "{\\rtf1 " + std::string(4 << 20, 'a') + "}");
  const Case cases[] = {
      {{"/d", "/dev/zero", "/dev/full"}, limited, 4},
      {{"/d", "/dev/zero", "out.rtf"}, limited, 4},
      {{"/r", "big.rtf", "out.doc"}, limited, 4},
      {{"/r", "/dev/stdin", "out.doc"}, endlessPipe("{\\rtf1 "), 4},
      {{"/r", "-", "out.doc"}, endlessPipe("{\\rtf1 "), 4},
      {{"/d", "-", "/dev/full"}, endlessPipe(""), 4},
      {{"/d", "-", "out.rtf"}, endlessPipe(""), 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const RunResult r = runProgram(KALVEN_BINARY, c.args, dir.path(), c.inChild);
    EXPECT_EQ(c.exitCode, r.exitCode);
    if (c.exitCode == 4) {
      EXPECT_EQ(RUNNING, r.output.substr(0, RUNNING.size()));
    }
    EXPECT_EQ(std::string::npos, r.output.find("GLED-Object")) << "a report of a cut input";
    EXPECT_EQ(std::string::npos, r.output.find("parsing rtf")) << "a report of a cut input";
  }
  EXPECT_EQ(std::set<std::string>{"big.rtf"}, filesIn(dir.path()));
}

// A write that fails stops the conversion a fixed number of blocks later, however the writer
// thread ran: the same report lines every time, the first of the clean run's, and no more than
// a few blocks' more than where the writes are made at once.
TEST(Surroundings, AFailedWriteStopsTheConversionAtTheSamePlaceEveryTime) {
  ScopedTempDir dir;
  ScopedTempDir tmp;
  writeFile(dir.file("in.doc"), reportingMemoDocument(4 << 20));
  const std::vector<std::string> args = {"/d", "in.doc", "out.rtf"};
  const RunResult clean = runKalven(args, dir.path());
  ASSERT_EQ(3, clean.exitCode);
  std::filesystem::remove(dir.file("out.rtf"));
  const auto run = [&](bool threads) {
    if (!threads) setenv("KALVEN_FAULT_NO_THREAD", "1", 1);
    const RunResult r = runWithFault(args, dir.path(), tmp.path(), "write", 5, "ENOSPC");
    unsetenv("KALVEN_FAULT_NO_THREAD");
    EXPECT_EQ(4, r.exitCode);
    // Up to the end line: the clean run's lines up to where it stopped.
    const std::string lines = r.output.substr(0, r.output.rfind("\nERROR : the output"));
    EXPECT_EQ(0, clean.output.compare(0, lines.size(), lines));
    EXPECT_LT(lines.size(), clean.output.size() / 2);
    return lines;
  };
  const std::string once = run(false);
  const std::string threaded = run(true);
  EXPECT_LE(once.size(), threaded.size());
  for (int i = 0; i < 5; ++i) EXPECT_EQ(threaded, run(true)) << i;
  EXPECT_EQ((std::set<std::string>{"in.doc"}), filesIn(dir.path()));
}

TEST(Surroundings, AnInputThatCannotBeReadIsStatus4AndReplacesNothing) {
  ScopedTempDir dir;
  for (const Direction& d : DIRECTIONS) {
    SCOPED_TRACE(d.name);
    writeFile(dir.file("old"), OLD_OUTPUT);
    // /proc/self/mem opens, but its first read fails (nothing is mapped at address 0).
    const RunResult kept = runKalven({d.flag, "/proc/self/mem", "old"}, dir.path());
    EXPECT_EQ(4, kept.exitCode);
    EXPECT_EQ(OLD_OUTPUT, readFile(dir.file("old")));
    EXPECT_EQ(DONE, kept.output.substr(kept.output.size() - DONE.size()));
    EXPECT_NE(std::string::npos, kept.output.find("could not be read completely"));
    EXPECT_EQ(4, runKalven({d.flag, "/proc/self/mem", "new"}, dir.path()).exitCode);
    EXPECT_EQ(std::set<std::string>{"old"}, filesIn(dir.path()));
  }
  // Standard input a pipe whose read fails after its first blocks: the same.
  const std::string doc = reportingMemoDocument(1 << 20);
  const RunResult piped = runProgram(KALVEN_BINARY, {"/d", "-", "old"}, dir.path(), [&] {
    setenv("LD_PRELOAD", KALVEN_FAULT_SHIM, 1);
    setenv("ASAN_OPTIONS", "verify_asan_link_order=0", 1);
    setenv("KALVEN_FAULT_CALL", "read", 1);
    setenv("KALVEN_FAULT_N", "4", 1);
    setenv("KALVEN_FAULT_ERRNO", "EIO", 1);
    return pipeIntoStandardInput(doc, false);
  });
  EXPECT_EQ(4, piped.exitCode);
  EXPECT_EQ(OLD_OUTPUT, readFile(dir.file("old")));
  EXPECT_NE(std::string::npos, piped.output.find("\nERROR : the input file could not be read"));
  EXPECT_EQ(DONE, piped.output.substr(piped.output.size() - DONE.size()));
  EXPECT_EQ(std::set<std::string>{"old"}, filesIn(dir.path()));
}

// An RTF file of many blocks is read ahead on threads of its own: where no thread can be made
// it converts to the same document, and a read that fails on a reading thread is a read error
// like any other (status 4, the old output kept).
TEST(Surroundings, AnRtfReadAheadOnThreadsConvertsAsOneReadWithoutThemAndStopsAtAFailedRead) {
  ScopedTempDir dir;
  ScopedTempDir tmp;
  std::string rtf = "{\\rtf1\\ansi{\\header Page \\chpgn}";
  for (int i = 0; rtf.size() < (1 << 20); ++i) {
    rtf += "{\\b bold " + std::to_string(i) + "}\\'e9\\par\r\n{\\fs20\\cf1\\loch x}";
  }
  rtf += "}";
  writeFile(dir.file("in.rtf"), rtf);
  const std::vector<std::string> args = {"/r", "in.rtf", "out.doc"};
  ASSERT_EQ(0, runKalven(args, dir.path()).exitCode);
  const std::string threaded = readFile(dir.file("out.doc"));
  setenv("KALVEN_FAULT_NO_THREAD", "1", 1);
  const RunResult alone = runWithFault(args, dir.path(), tmp.path(), "", 0, "");
  unsetenv("KALVEN_FAULT_NO_THREAD");
  EXPECT_EQ(0, alone.exitCode);
  EXPECT_EQ(threaded, readFile(dir.file("out.doc")));

  // Six reads of a byte tell that the file is RTF, the seventh is the reader's first block, and
  // the later ones the threads' blocks: the ninth fails on a reading thread.
  writeFile(dir.file("out.doc"), OLD_OUTPUT);
  const RunResult failed = runWithFault(args, dir.path(), tmp.path(), "read", 9, "EIO");
  EXPECT_EQ(4, failed.exitCode);
  EXPECT_NE(std::string::npos, failed.output.find("could not be read completely"));
  EXPECT_EQ(OLD_OUTPUT, readFile(dir.file("out.doc")));
  EXPECT_EQ((std::set<std::string>{"in.rtf", "out.doc"}), filesIn(dir.path()));
}

TEST(Surroundings, AnOutputNameThatFitsTheSystemIsWrittenWhateverItsLength) {
  // Absolute names of 4081 to 4095 bytes (4096 with the closing zero is the system's limit),
  // beside which a temporary name of the whole path would not fit.
  ScopedTempDir dir;
  const std::string doc = "Hi " + hex("FF 04 21 03 FF") + "you";
  writeFile(dir.file("in.doc"), doc);
  ASSERT_EQ(0, runKalven({"/d", "in.doc", "expected.rtf"}, dir.path()).exitCode);
  const std::string fresh = readFile(dir.file("expected.rtf"));
  std::string folder = dir.path();
  while (folder.size() + 1 + 200 + 1 + 40 < 4095) folder += "/" + std::string(200, 'd');
  std::filesystem::create_directories(folder);
  for (size_t length : {4081u, 4090u, 4095u}) {
    SCOPED_TRACE(length);
    const std::string name = folder + "/" + std::string(length - folder.size() - 1, 'n');
    ASSERT_EQ(length, name.size());
    EXPECT_EQ(0, runKalven({"/d", "in.doc", name}, dir.path()).exitCode);
    EXPECT_EQ(fresh, readFile(name));
    writeFile(name, OLD_OUTPUT);  // and replacing it
    EXPECT_EQ(0, runKalven({"/d", "in.doc", name}, dir.path()).exitCode);
    EXPECT_EQ(fresh, readFile(name));
    EXPECT_EQ("", temporaryFilesIn(folder));
    std::filesystem::remove(name);
  }
  // One more byte is more than the system takes: a name that cannot be opened.
  const std::string tooLong = folder + "/" + std::string(4096 - folder.size() - 1, 'n');
  EXPECT_EQ(2, runKalven({"/d", "in.doc", tooLong}, dir.path()).exitCode);
  EXPECT_TRUE(filesIn(folder).empty());
  // A link there whose target, put after its folder, would be longer than that: the file it
  // points to is still replaced as a whole, and kept whole when the writing fails.
  std::string target;
  while (target.size() < 300) target += "./";
  std::filesystem::create_symlink(target + "real", folder + "/link");
  writeFile(folder + "/real", OLD_OUTPUT);
  writeFile(dir.file("big.doc"), std::string(200000, 'a'));
  const RunResult limited =
      runProgram(KALVEN_BINARY, {"/d", "big.doc", folder + "/link"}, dir.path(), [] {
        const rlimit limit{65536, 65536};
        return setrlimit(RLIMIT_FSIZE, &limit) == 0;
      });
  EXPECT_EQ(4, limited.exitCode);
  EXPECT_TRUE(OLD_OUTPUT == readFile(folder + "/real")) << "the old output was written over";
  EXPECT_EQ(0, runKalven({"/d", "in.doc", folder + "/link"}, dir.path()).exitCode);
  EXPECT_EQ(fresh, readFile(folder + "/real"));
  EXPECT_TRUE(std::filesystem::is_symlink(folder + "/link"));
  EXPECT_EQ((std::set<std::string>{"link", "real"}), filesIn(folder));
}

TEST(Surroundings, OutOfMemoryIsAFailedWriteNeverAnAbort) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "a sanitizer build: its runtime ends the program itself when its own memory "
                  "runs out, so out of memory is tried in the ordinary build only";
#endif
  ScopedTempDir dir;
  writeFile(dir.file("in.doc"), reportingMemoDocument(300000));
  // Groups that each save another state: the reader's memory for them grows with the input.
  std::string nested = "{\\rtf1 ";
  for (int i = 0; i < 200000; ++i) nested += "{\\b{\\b0 ";
  writeFile(dir.file("in.rtf"), nested);
  int outOfMemory = 0;
  int converted = 0;
  for (const Direction& d : DIRECTIONS) {
    SCOPED_TRACE(d.name);
    // From a limit too small to start the program at all up to one that is enough.
    for (rlim_t kib = 4096; kib <= 24576; kib += 256) {
      SCOPED_TRACE(kib);
      writeFile(dir.file(d.output), OLD_OUTPUT);
      std::string errors;
      const RunResult r = runProgram(
          KALVEN_BINARY, {d.flag, d.input, d.output}, dir.path(),
          [kib] {
            const rlimit limit{kib * 1024, kib * 1024};
            return setrlimit(RLIMIT_AS, &limit) == 0;
          },
          &errors);
      if (r.exitCode == 127) continue;  // the program could not be loaded
      EXPECT_TRUE(r.exitCode == 0 || r.exitCode == 3 || r.exitCode == 4) << r.exitCode;
      if (r.exitCode == 4) {
        ++outOfMemory;
        EXPECT_EQ(OLD_OUTPUT, readFile(dir.file(d.output)));
        EXPECT_NE(std::string::npos, errors.find(std::strerror(ENOMEM))) << errors;
      } else {
        ++converted;
        EXPECT_NE(OLD_OUTPUT, readFile(dir.file(d.output)));
      }
      EXPECT_EQ("", temporaryFilesIn(dir.path()));
    }
  }
  if (outOfMemory + converted == 0) {
    GTEST_SKIP() << "the program does not start within 24 MiB of address space here: out of "
                    "memory is not tried";
  }
  EXPECT_GT(outOfMemory, 0);
  EXPECT_GT(converted, 0);
}

TEST(Surroundings, ASignalRightAfterEachStepLeavesTheOldOutputOrTheCommittedNewOne) {
  ScopedTempDir dir;
  ScopedTempDir tmp;
  const Direction& d = DIRECTIONS[0];
  writeFile(dir.file(d.input), d.bytes);
  ASSERT_EQ(0, runKalven({d.flag, d.input, "expected.rtf"}, dir.path()).exitCode);
  const std::string fresh = readFile(dir.file("expected.rtf"));
  std::filesystem::remove(dir.file("expected.rtf"));
  writeFile(dir.file(d.output), OLD_OUTPUT);
  const RunResult clean =
      runWithFault({d.flag, d.input, d.output}, dir.path(), tmp.path(), "", 0, "", dir.file("n"));
  ASSERT_EQ(0, clean.exitCode);
  const std::map<std::string, long> counts = readCounts(dir.file("n"));
  std::filesystem::remove(dir.file("n"));
  for (const char* kind : {"open", "write", "fsync", "rename"}) {
    for (long n = 1; n <= counts.at(kind); ++n) {
      SCOPED_TRACE(std::string(kind) + " #" + std::to_string(n));
      writeFile(dir.file(d.output), OLD_OUTPUT);
      setenv("KALVEN_FAULT_SIGNAL", std::to_string(SIGTERM).c_str(), 1);
      const RunResult r =
          runWithFault({d.flag, d.input, d.output}, dir.path(), tmp.path(), kind, n, "EIO");
      unsetenv("KALVEN_FAULT_SIGNAL");
      const std::string now = readFile(dir.file(d.output));
      if (std::string(kind) == "rename" || (std::string(kind) == "fsync" && n == counts.at(kind))) {
        // After the rename: the conversion's own status, and the new output.
        EXPECT_EQ(0, r.exitCode);
        EXPECT_EQ(RUNNING + DONE, r.output);
        EXPECT_EQ(fresh, now);
      } else {
        // Before the temporary file exists nothing is caught; once it exists, the signal
        // removes it. Either way the old output stays.
        EXPECT_EQ(128 + SIGTERM, r.exitCode);
        EXPECT_EQ(OLD_OUTPUT, now);
      }
      EXPECT_EQ((std::set<std::string>{d.input, d.output}), filesIn(dir.path()));
    }
  }
}

// Several inputs into a folder: a signal that comes once the first output has taken its place
// ends the program after that conversion, with its status; the next input is not converted.
TEST(Surroundings, ASignalAfterAFolderRunsFirstRenameEndsTheRunWithItsStatus) {
  ScopedTempDir dir;
  ScopedTempDir tmp;
  const Direction& d = DIRECTIONS[0];
  writeFile(dir.file("a.doc"), d.bytes);
  writeFile(dir.file("b.doc"), d.bytes);
  std::filesystem::create_directory(dir.file("out"));
  setenv("KALVEN_FAULT_SIGNAL", std::to_string(SIGTERM).c_str(), 1);
  const RunResult r =
      runWithFault({"/d", "a.doc", "b.doc", "out"}, dir.path(), tmp.path(), "rename", 1, "EIO");
  unsetenv("KALVEN_FAULT_SIGNAL");
  EXPECT_EQ(0, r.exitCode);
  EXPECT_EQ("a.doc:\n" + RUNNING + DONE, r.output);
  EXPECT_EQ(std::set<std::string>{"a.rtf"}, filesIn(dir.file("out")));
}

// A tmpfs of its own, mounted for the test where the system lets it (as root, outside a
// container that forbids mounts); removed with the object.
class ScopedTmpfs {
 public:
  explicit ScopedTmpfs(const std::string& options) {
    mounted_ = mount("kalven-test", dir_.path().c_str(), "tmpfs", MS_NOSUID | MS_NODEV,
                     options.c_str()) == 0;
    if (!mounted_) reason_ = std::strerror(errno);
  }
  ~ScopedTmpfs() {
    if (mounted_) umount2(dir_.path().c_str(), MNT_DETACH);
  }
  ScopedTmpfs(const ScopedTmpfs&) = delete;
  ScopedTmpfs& operator=(const ScopedTmpfs&) = delete;
  bool mounted() const { return mounted_; }
  const std::string& reason() const { return reason_; }
  std::string file(const std::string& name) const { return dir_.file(name); }
  const std::string& path() const { return dir_.path(); }

 private:
  ScopedTempDir dir_;
  bool mounted_ = false;
  std::string reason_;
};

// Fills the disk of path with one more file, as far as it takes.
void fillDisk(const std::string& path) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(fd, 0);
  const std::string block(4096, 'f');
  while (write(fd, block.data(), block.size()) > 0) {
  }
  const char one = 'f';
  while (write(fd, &one, 1) > 0) {
  }
  close(fd);
}

TEST(Surroundings, ARealFullDiskKeepsTheOldOutput) {
  // A disk of 1 MiB and 64 names: the old output, a file that takes the rest of the room.
  ScopedTmpfs disk("size=1m,nr_inodes=64");
  if (!disk.mounted()) {
    GTEST_SKIP() << "no tmpfs can be mounted here (" << disk.reason()
                 << "): the full disk is tried with the fault library only";
  }
  ScopedTempDir dir;
  writeFile(dir.file("in.doc"), std::string(200000, 'a'));
  writeFile(dir.file("in.rtf"), "{\\rtf1 " + std::string(200000, 'a') + "}");
  const std::string old = disk.file("old.out");
  writeFile(old, OLD_OUTPUT);
  fillDisk(disk.file("filler"));
  for (const auto& [flag, input] : {std::pair<const char*, std::string>{"/d", "in.doc"},
                                    {"/r", "in.rtf"},
                                    {"/d", "/dev/zero"}}) {
    SCOPED_TRACE(std::string(flag) + " " + input);
    std::string errors;
    const RunResult r = runKalven({flag, input, old}, dir.path(), &errors);
    EXPECT_EQ(4, r.exitCode);
    EXPECT_EQ(RUNNING + WRITE_FAILED, r.output);
    EXPECT_EQ("kalven: cannot write output \"" + old + "\": " + std::strerror(ENOSPC) + "\n",
              errors);
    EXPECT_EQ(OLD_OUTPUT, readFile(old));
    EXPECT_EQ((std::set<std::string>{"filler", "old.out"}), filesIn(disk.path()));
  }
  // No free name left at all: the temporary file cannot be made, and nothing is touched.
  for (int i = 0; i < 64; ++i) {
    if (open(disk.file("name" + std::to_string(i)).c_str(), O_WRONLY | O_CREAT, 0600) < 0) break;
  }
  EXPECT_EQ(2, runKalven({"/d", "in.doc", old}, dir.path()).exitCode);
  EXPECT_EQ(OLD_OUTPUT, readFile(old));
  EXPECT_EQ("", temporaryFilesIn(disk.path()));
}
}  // namespace
