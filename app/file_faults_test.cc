// What a conversion leaves when its files fail or it is stopped: every file call of a small
// conversion failed in turn (a preloaded library, testing/fault_shim.cc), a conversion
// interrupted by a signal or killed, and the outputs that are written in place or through a
// link. An existing output is either the old file exactly or the complete new one.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/report.h"
#include "testing/test_util.h"

namespace {

const std::string RUNNING(BATCH_RUNNING);
const std::string DONE(BATCH_DONE);
const std::string OLD_OUTPUT = "the user's old output, which must survive a failed conversion\n";

// Runs kalven in dir with the fault library preloaded: the nth call of kind fails with error
// (no fault when kind is empty); counts, when not empty, is the file the library writes its
// call counts to. TMPDIR is tmpdir.
// errors, when given, receives standard error.
RunResult runWithFault(const std::vector<std::string>& args, const std::string& dir,
                       const std::string& tmpdir, const std::string& kind, long n,
                       const std::string& error, const std::string& counts = "",
                       std::string* errors = nullptr) {
  std::string ignored;  // the messages of the files that cannot be opened
  return runProgram(
      KALVEN_BINARY, args, dir,
      [&] {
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

TEST(FileFaults, EveryFailedCallLeavesTheOldOutputOrTheNewOneAndAnHonestStatus) {
  int points = 0;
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
  std::printf("file fault points tried: %d\n", points);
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
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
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

}  // namespace
