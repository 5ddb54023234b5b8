// Bad input and hard limits, through the built kalven program where the console, the exit
// status and the files are the point, and through the stream converters where a case is tried
// at every cut position: deep nesting, numbers and words of any length, documents cut inside
// any object, binary files, a full disk, files and folders the user may not use, and two
// conversions at once.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/entry.h"
#include "app/report.h"
#include "files/files.h"
#include "memo/doc_to_rtf.h"
#include "memo/memo_format.h"
#include "rtf/rtf_to_doc.h"
#include "testing/conversion.h"
#include "testing/documents.h"
#include "testing/test_util.h"

namespace {

const std::string RUNNING(BATCH_RUNNING);
const std::string DONE(BATCH_DONE);
const std::string SHORT_USAGE(BATCH_SHORT_USAGE);
const std::string PROLOGUE(RTF_PROLOGUE);
const std::string EPILOGUE(RTF_EPILOGUE);
const std::string CUT_OBJECT = "\nERROR : the Document ends inside a GLED-Object !\n\n";
const std::string WRITE_FAILED(BATCH_WRITE_FAILED);
const std::string BOLD_ON = hex("FF 04 21 03 FF");
constexpr size_t PREAMBLE = PREAMBLE_SIZE;
constexpr uid_t NOBODY = 65534;
constexpr gid_t NOGROUP = 65534;

std::string repeated(size_t n, char c) { return std::string(n, c); }

// The body of a Memo document this system wrote: everything after the preamble.
std::string bodyOf(const std::string& doc) {
  return doc.size() < PREAMBLE ? "" : doc.substr(PREAMBLE);
}

// Console lines a conversion may print, whatever its input.
bool consoleIsKnown(const std::string& console) {
  static const std::set<std::string> known = {
      "",
      "RUNNING...",
      "DONE...",
      "ERROR : unknown GLED-Object in Document !",
      "ERROR : the Document ends inside a GLED-Object !",
      "ERROR : header or footer text longer than 79 bytes, cut there !",
  };
  size_t start = 0;
  while (start < console.size()) {
    size_t end = console.find('\n', start);
    if (end == std::string::npos) end = console.size();
    const std::string line = console.substr(start, end - start);
    const bool parseError = line.size() == 19 && line.rfind("error ", 0) == 0 &&
                            line.compare(7, 12, " parsing rtf") == 0;
    if (!parseError && known.count(line) == 0) return false;
    start = end + 1;
  }
  return true;
}

// A deterministic stream of bytes of every value.
std::string noise(size_t size, uint32_t seed) {
  std::string bytes(size, '\0');
  for (char& b : bytes) {
    seed = seed * 1664525u + 1013904223u;
    b = static_cast<char>(seed >> 24);
  }
  return bytes;
}

// Runs kalven as an ordinary user: as root, dropped to nobody, because root may read and
// write whatever the permissions say. exitCode 127 means it could not be started so. A
// non-empty tmpdir is the program's TMPDIR.
RunResult runKalvenAsUser(const std::vector<std::string>& args, const std::string& dir,
                          const std::string& tmpdir = "", std::string* errors = nullptr) {
  return runProgram(
      KALVEN_BINARY, args, dir,
      [&tmpdir] {
        if (geteuid() == 0 &&
            (setgroups(0, nullptr) != 0 || setgid(NOGROUP) != 0 || setuid(NOBODY) != 0)) {
          return false;
        }
        if (!tmpdir.empty()) setenv("TMPDIR", tmpdir.c_str(), 1);
        return true;
      },
      errors);
}

TEST(BadInput, DeepNestingEndsCleanly) {
  ScopedTempDir dir;
  // A million groups opened and never closed: the parse ends with groups open (code 3) and
  // the document holds the preamble alone.
  writeFile(dir.file("open.rtf"), "{\\rtf1 " + repeated(1000000, '{'));
  RunResult r = runKalven({"/r", "open.rtf", "open.doc"}, dir.path());
  EXPECT_EQ(r.exitCode, 3);
  EXPECT_EQ(r.output, RUNNING + "error 3 parsing rtf\n" + DONE);
  const std::string open = readFile(dir.file("open.doc"));
  EXPECT_EQ(open.size(), PREAMBLE);
  EXPECT_EQ(memoDocumentFault(open), "");

  // The same depth closed again around one bold letter.
  writeFile(dir.file("nested.rtf"),
            "{\\rtf1 " + repeated(1000000, '{') + "\\b x" + repeated(1000000, '}') + "y}");
  r = runKalven({"/r", "nested.rtf", "nested.doc"}, dir.path());
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.output, RUNNING + DONE);
  EXPECT_EQ(toHex(bodyOf(readFile(dir.file("nested.doc")))),
            toHex(BOLD_ON + "x" + hex("FF 04 20 03 FF") + "y"));

  // Millions of groups that each save another state fill the memory for saved states: a parse
  // error of its own, and the document of what was read.
  std::string alternating = "{\\rtf1 a";
  for (int i = 0; i < 1500000; ++i) alternating += "{\\b{\\b0 ";
  writeFile(dir.file("deep.rtf"), alternating + "z");
  r = runKalven({"/r", "deep.rtf", "deep.doc"}, dir.path());
  EXPECT_EQ(r.exitCode, 3);
  EXPECT_EQ(r.output, RUNNING + "error 8 parsing rtf\n" + DONE);
  const std::string deep = readFile(dir.file("deep.doc"));
  EXPECT_EQ(memoDocumentFault(deep), "");
  EXPECT_EQ(bodyOf(deep), "a");
}

TEST(BadInput, NumbersCountsAndWordsOfAnyLengthAreConsumedWhole) {
  const std::string ten30 = "1" + repeated(30, '0');  // 10^30: 0 modulo 2^16, 2^30 modulo 2^32
  struct Case {
    const char* what;
    std::string rtf;
    int exitCode;
    std::string console;
    std::string body;
  };
  const Case cases[] = {
      {"a \\bin count beyond the end takes the rest as data, braces included",
       "{\\rtf1 \\bin1000 ab}", 3, "error 3 parsing rtf\n", "ab}"},
      {"a \\bin count of 10^30 is 2^30 modulo 2^32", "{\\rtf1 \\bin" + ten30 + " ab}", 3,
       "error 3 parsing rtf\n", "ab}"},
      {"a parameter of 10^30 is 0 modulo 2^16, 10^30 + 1 is 1",
       "{\\rtf1\\b" + ten30 + " x\\b" + ten30.substr(0, 30) + "1 y}", 0, "", "x" + BOLD_ON + "y"},
      {"a negative one", "{\\rtf1\\li-" + ten30 + " x}", 0, "", "x"},
      {"a megabyte of digits", "{\\rtf1\\b" + repeated(1 << 20, '0') + "1 y}", 0, "",
       BOLD_ON + "y"},
      {"a control word of a megabyte, then text", "{\\rtf1\\" + repeated(1 << 20, 'b') + " x}", 0,
       "", "x"},
      {"a megabyte word that starts like a known one, with a parameter",
       "{\\rtf1\\par" + repeated(1 << 20, 'x') + "12 y}", 0, "", "y"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedTempDir dir;
    writeFile(dir.file("in.rtf"), c.rtf);
    const RunResult r = runKalven({"/r", "in.rtf", "out.doc"}, dir.path());
    EXPECT_EQ(r.exitCode, c.exitCode);
    EXPECT_EQ(r.output, RUNNING + c.console + DONE);
    const std::string doc = readFile(dir.file("out.doc"));
    EXPECT_EQ(memoDocumentFault(doc), "");
    EXPECT_EQ(toHex(bodyOf(doc)), toHex(c.body));
    EXPECT_EQ(filesIn(dir.path()), (std::set<std::string>{"in.rtf", "out.doc"}));
  }
}

TEST(BadInput, CarriageReturnInsideAControlWordIsDroppedWherever) {
  // The reader drops a CR and takes the byte after it as it is, so a CR inside a control word
  // or its parameter is not there; the same wherever the word stands in the reader's blocks.
  struct Case {
    const char* rtf;
    std::string body;
  };
  const Case cases[] = {
      {"{\\b\r0 x}", "x"},                  // \b0
      {"{\\pa\rr x}", hex("0D 0A") + "x"},  // \par
      {"{\\b\r-1 x}", BOLD_ON + "x"},       // \b-1
      {"{\\b1\r2 x}", BOLD_ON + "x"},       // \b12
      {"{\\b\r\n0 x}", BOLD_ON + "0 x"},    // \b, and the LF ends it
  };
  // The file's start takes its place in the first block.
  const std::string start = "{\\rtf1 ";
  ScopedTempDir dir;
  for (const Case& c : cases) {
    for (size_t filler : {size_t{0}, 65536 - 2 - start.size(), 65536 - 3 - start.size(),
                          65536 - 4 - start.size()}) {
      SCOPED_TRACE(std::string(c.rtf) + " behind " + std::to_string(filler) + " letters");
      writeFile(dir.file("in.rtf"), start + repeated(filler, 'a') + c.rtf + "}");
      const RunResult r = runKalven({"/r", "in.rtf", "out.doc"}, dir.path());
      EXPECT_EQ(r.exitCode, 0);
      EXPECT_EQ(toHex(bodyOf(readFile(dir.file("out.doc")))),
                toHex(repeated(filler, 'a') + c.body));
    }
  }
}

TEST(BadInput, MemoDocumentCutInsideAnyObjectKeepsTheTextBeforeIt) {
  std::string header = hex("FF 88 01 00 00 0D 00") + "Page " + hex("FF 07 40 6E 02 04 06 FF");
  header += std::string(PAGE_OBJECT_SIZE - 2 - header.size(), '\0') + hex("87 FF");
  std::string footer = header;
  footer[2] = GLED_FOOTER;
  const std::string settings(MEMO_SETTINGS_TEMPLATE.begin(), MEMO_SETTINGS_TEMPLATE.end());
  struct Object {
    const char* kind;
    std::string bytes;
  };
  const Object objects[] = {
      {"settings", settings},
      {"header", header},
      {"footer", footer},
      {"outline", hex("FF 0E 10 02 00 01 02 00 00 00 00 00 00 0D FF")},
      {"bold", hex("FF 04 21 03 FF")},
      {"underline", hex("FF 04 22 03 FF")},
      {"date field", hex("FF 07 40 6E 00 07 06 FF")},
      {"page break", hex("FF 07 40 6E 03 0F 06 FF")},
      {"unknown", hex("FF 06 77 01 02 05 FF")},
  };
  for (const Object& o : objects) {
    for (size_t cut = 1; cut < o.bytes.size(); ++cut) {
      SCOPED_TRACE(std::string(o.kind) + " cut after " + std::to_string(cut) + " bytes");
      const Conversion run = convertDoc("ab\t" + o.bytes.substr(0, cut));
      EXPECT_TRUE(run.outcome.badContent);
      EXPECT_FALSE(run.outcome.writeFailed);
      EXPECT_EQ(run.console, CUT_OBJECT);
      EXPECT_EQ(run.output, PROLOGUE + "ab\r\n\\tab " + EPILOGUE);
    }
  }

  // Through the program: a document of one 0xFF, and one cut inside its header.
  ScopedTempDir dir;
  for (const std::string& doc : {hex("FF"), header.substr(0, 100)}) {
    SCOPED_TRACE(toHex(doc.substr(0, 8)));
    writeFile(dir.file("cut.doc"), doc);
    const RunResult r = runKalven({"/d", "cut.doc", "cut.rtf"}, dir.path());
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_EQ(r.output, RUNNING + CUT_OBJECT + DONE);
    EXPECT_EQ(readFile(dir.file("cut.rtf")), PROLOGUE + EPILOGUE);
    EXPECT_EQ(readFile(dir.file("cut.doc")), doc);
  }
}

TEST(BadInput, RtfCutAnywhereGivesAWellFormedDocument) {
  // Every construct of the reader: groups, skipped destinations, header and footer, control
  // words with and without parameters, symbols, hex escapes, \bin data, fields.
  const std::string rtf =
      "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fnil default;}}{\\*\\generator x;}"
      "{\\header Page \\chpgn\\tab\\chdate}{\\footer {\\b f}\\chtime}"
      "\\pard\\li-720\\b bold\\b0 {\\ul u}\\'e9\\'4\r\n1\\{\\}\\\\ \\ldblquote q\\rdblquote"
      "{\\pict\\bin4 {}\\}x}\\par\\page\\sbkpage7 end}";
  for (size_t cut = 0; cut <= rtf.size(); ++cut) {
    SCOPED_TRACE("cut after " + std::to_string(cut) + " bytes");
    const Conversion run = convertRtf(rtf.substr(0, cut));
    EXPECT_FALSE(run.outcome.writeFailed);
    EXPECT_EQ(memoDocumentFault(run.output), "");
    EXPECT_TRUE(consoleIsKnown(run.console)) << run.console;
    EXPECT_EQ(run.outcome.badContent, cut < rtf.size() && cut > 0) << run.console;
  }
}

TEST(BadInput, BinaryFilesConvertIntoWellFormedOutput) {
  ScopedTempDir dir;
  const std::string program = readFile(KALVEN_BINARY);
  ASSERT_GT(program.size(), 10000u);
  const std::string inputs[] = {program, noise(1 << 18, 1), noise(1 << 18, 2), noise(4096, 3)};
  for (const std::string& input : inputs) {
    SCOPED_TRACE(toHex(input.substr(0, 8)) + ", " + std::to_string(input.size()) + " bytes");
    writeFile(dir.file("binary"), input);
    writeFile(dir.file("binary.rtf"), "{\\rtf1 " + input);

    // Bytes that do not begin as RTF are refused; behind an RTF start they are read as RTF.
    std::remove(dir.file("out.doc").c_str());
    std::string errors;
    RunResult r = runKalven({"/r", "binary", "out.doc"}, dir.path(), &errors);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(errors,
              "kalven: \"binary\" is not an RTF file (it does not begin with {\\rtf): nothing "
              "converted\n");
    EXPECT_FALSE(fileExists(dir.file("out.doc")));
    r = runKalven({"/r", "binary.rtf", "out.doc"}, dir.path());
    EXPECT_TRUE(r.exitCode == 0 || r.exitCode == 3) << r.exitCode;
    EXPECT_TRUE(consoleIsKnown(r.output)) << r.output;
    EXPECT_EQ(memoDocumentFault(readFile(dir.file("out.doc"))), "");

    r = runKalven({"/d", "binary", "out.rtf"}, dir.path());
    EXPECT_TRUE(r.exitCode == 0 || r.exitCode == 3) << r.exitCode;
    EXPECT_TRUE(consoleIsKnown(r.output)) << r.output;
    const std::string out = readFile(dir.file("out.rtf"));
    EXPECT_EQ(out.substr(0, PROLOGUE.size()), PROLOGUE);
    ASSERT_GE(out.size(), EPILOGUE.size());
    EXPECT_EQ(out.substr(out.size() - EPILOGUE.size()), EPILOGUE);

    EXPECT_EQ(readFile(dir.file("binary")), input);
    EXPECT_EQ(filesIn(dir.path()),
              (std::set<std::string>{"binary", "binary.rtf", "out.doc", "out.rtf"}));
  }
}

TEST(BadInput, FullDiskEndsWithFourInBothDirections) {
  ScopedTempDir dir;
  writeFile(dir.file("in.rtf"), "{\\rtf1 " + repeated(1 << 20, 'x') + "}");
  writeFile(dir.file("small.rtf"), "{\\rtf1 x}");
  writeFile(dir.file("in.doc"), repeated(1 << 20, 'x'));
  for (const char* input : {"in.rtf", "small.rtf"}) {
    SCOPED_TRACE(input);
    const RunResult r = runKalven({"/r", input, "/dev/full"}, dir.path());
    EXPECT_EQ(r.exitCode, 4);
    EXPECT_EQ(r.output, RUNNING + WRITE_FAILED);
  }
  const RunResult r = runKalven({"/d", "in.doc", "/dev/full"}, dir.path());
  EXPECT_EQ(r.exitCode, 4);
  EXPECT_EQ(r.output, RUNNING + WRITE_FAILED);
  EXPECT_EQ(filesIn(dir.path()), (std::set<std::string>{"in.doc", "in.rtf", "small.rtf"}));
}

TEST(BadInput, FilesAndFoldersTheUserMayNotUseAreLeftAlone) {
  ScopedTempDir dir;
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  const std::string kept = "what the user had";
  writeFile(dir.file("secret.doc"), "{\\rtf1 x}");
  writeFile(dir.file("secret.rtf"), "{\\rtf1 x}");
  writeFile(dir.file("open.doc"), "x");
  writeFile(dir.file("open.rtf"), "{\\rtf1 x}");
  writeFile(dir.file("old.rtf"), kept);
  writeFile(dir.file("old.doc"), kept);
  writeFile(dir.file("locked.rtf"), kept);
  std::filesystem::create_directory(dir.file("shut"));
  for (const char* name : {"secret.doc", "secret.rtf"})
    ASSERT_EQ(chmod(dir.file(name).c_str(), 0), 0);
  for (const char* name : {"open.doc", "open.rtf", "old.rtf", "old.doc"}) {
    ASSERT_EQ(chmod(dir.file(name).c_str(), 0666), 0);
  }
  ASSERT_EQ(chmod(dir.file("locked.rtf").c_str(), 0444), 0);
  ASSERT_EQ(chmod(dir.file("shut").c_str(), 0555), 0);
  // A conversion may write only into a folder it may write to; give the user one.
  std::filesystem::create_directory(dir.file("work"));
  ASSERT_EQ(chmod(dir.file("work").c_str(), 0777), 0);

  const std::vector<std::vector<std::string>> cases = {
      {"/d", "secret.doc", "old.rtf"},  // unreadable input: the old output stays as it was
      {"/r", "secret.rtf", "old.doc"},
      {"/d", "open.doc", "shut/new.rtf"},  // a folder without write permission
      {"/r", "open.rtf", "shut/new.doc"},
      {"/d", "open.doc", "locked.rtf"},  // an output file the user may not write
  };
  for (const std::vector<std::string>& args : cases) {
    SCOPED_TRACE(testing::PrintToString(args));
    const RunResult r = runKalvenAsUser(args, dir.path());
    if (r.exitCode == 127)
      GTEST_SKIP() << "cannot run kalven as an ordinary user (nobody): SKIPPED";
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.output, SHORT_USAGE);
  }
  EXPECT_EQ(readFile(dir.file("old.rtf")), kept);
  EXPECT_EQ(readFile(dir.file("old.doc")), kept);
  EXPECT_EQ(readFile(dir.file("locked.rtf")), kept);
  EXPECT_TRUE(filesIn(dir.file("shut")).empty());

  // The RTF conversion stages its body in TMPDIR where its output cannot be written at an
  // offset (here standard output, a pipe). Where the user may not write there, the conversion
  // fails as a write does and writes nothing; with a folder of its own it succeeds. An output
  // file takes the body straight, wherever TMPDIR is.
  const std::string noStaging = "\nERROR : no temporary file for the body could be created !\n";
  std::string errors;
  RunResult r = runKalvenAsUser({"/r", "open.rtf", "-"}, dir.path(), dir.file("shut"), &errors);
  EXPECT_EQ(r.exitCode, 4);
  EXPECT_EQ(r.output, "");
  EXPECT_EQ(errors, RUNNING + noStaging + WRITE_FAILED);
  EXPECT_TRUE(filesIn(dir.file("shut")).empty());
  r = runKalvenAsUser({"/r", "open.rtf", "work/new.doc"}, dir.path(), dir.file("shut"));
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.output, RUNNING + DONE);
  const std::string written = readFile(dir.file("work/new.doc"));
  std::filesystem::remove(dir.file("work/new.doc"));
  r = runKalvenAsUser({"/r", "open.rtf", "-"}, dir.path(), dir.file("work"), &errors);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(errors, RUNNING + DONE);
  EXPECT_EQ(r.output, written);
  r = runKalvenAsUser({"/r", "open.rtf", "work/new.doc"}, dir.path(), dir.file("work"));
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.output, RUNNING + DONE);
  EXPECT_EQ(filesIn(dir.file("work")), std::set<std::string>{"new.doc"});
  EXPECT_TRUE(filesIn(dir.file("shut")).empty());
}

TEST(BadInput, TwoConversionsAtOnceInOneFolderDoNotMeet) {
  ScopedTempDir dir;
  // Large enough that the two runs overlap; different, so that a shared staging file would
  // show in the documents.
  std::string first = "{\\rtf1{\\header one}";
  std::string second = "{\\rtf1{\\header two}";
  for (int i = 0; i < 100000; ++i) {
    first += "first {\\b " + std::to_string(i) + "}\\par\n";
    second += "second \\ul " + std::to_string(i) + "\\ul0\\par\n";
  }
  first += "}";
  second += "}";
  writeFile(dir.file("first.rtf"), first);
  writeFile(dir.file("second.rtf"), second);
  // A user's file named kalven.$$$, which a fixed staging name in this folder would overwrite.
  writeFile(dir.file("kalven.$$$"), "the user's own file");

  // One at a time, for the expected documents.
  ASSERT_EQ(runKalven({"/r", "first.rtf", "alone1.doc"}, dir.path()).exitCode, 0);
  ASSERT_EQ(runKalven({"/r", "second.rtf", "alone2.doc"}, dir.path()).exitCode, 0);

  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    pid_t pids[2];
    const char* inputs[] = {"first.rtf", "second.rtf"};
    const char* outputs[] = {"both1.doc", "both2.doc"};
    for (int i = 0; i < 2; ++i) {
      pids[i] = fork();
      if (pids[i] == 0) {
        if (chdir(dir.path().c_str()) != 0) _exit(127);
        if (std::freopen("/dev/null", "w", stdout) == nullptr) _exit(127);
        execl(KALVEN_BINARY, KALVEN_BINARY, "/r", inputs[i], outputs[i], nullptr);
        _exit(127);
      }
    }
    for (pid_t pid : pids) {
      int status = 0;
      waitpid(pid, &status, 0);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(readFile(dir.file("both1.doc")), readFile(dir.file("alone1.doc")));
    EXPECT_EQ(readFile(dir.file("both2.doc")), readFile(dir.file("alone2.doc")));
  }
  EXPECT_EQ(readFile(dir.file("kalven.$$$")), "the user's own file");
  EXPECT_EQ(filesIn(dir.path()),
            (std::set<std::string>{"first.rtf", "second.rtf", "kalven.$$$", "alone1.doc",
                                   "alone2.doc", "both1.doc", "both2.doc"}));
}

}  // namespace
