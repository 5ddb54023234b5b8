// Runs the built kalven program on small files and checks its exit status, its console text and
// the files it leaves, in both directions.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/batch_fixture.h"
#include "app/entry.h"
#include "app/report.h"
#include "memo/doc_to_rtf.h"
#include "memo/memo_format.h"
#include "testing/documents.h"
#include "testing/test_util.h"

namespace {

// The program prints this on standard output just before the short usage, while the line that
// gives both names goes to standard error, so the tests compare the two streams separately.
const std::string SAME_FILE = "\nInput and output are the same file: nothing converted.\n";

// The console words the other tests take from the program's headers, as the user sees them.
TEST(Batch, ConsoleWordsAreTheDocumentedOnes) {
  // The texts are written out here because the other tests compare the program with the constants
  // it is built from. A changed word would pass there and fail only against these literals.
  EXPECT_EQ(RUNNING, "\nRUNNING...\n\n");
  EXPECT_EQ(DONE, "\nDONE...\n\n");
  EXPECT_EQ(WRITE_FAILED, "\nERROR : the output file could not be written completely !\n\n");
  EXPECT_EQ(SHORT_USAGE, "\n KALVEN [/d]|[/r] [infile] [outfile] \n\n\n");
  EXPECT_EQ(PROLOGUE, "{\\rtf1\\pca \\deff0{\\fonttbl{\\f0\\fnil default;}}\r\n");
}

TEST(Batch, CleanConversionWritesTheRtfAndEndsWithZero) {
  ScopedTempDir dir;
  writeFile(dir.file("in.doc"), SMALL_DOC);
  const RunResult r = runKalven({"/d", dir.file("in.doc"), dir.file("out.rtf")});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.output, RUNNING + DONE);
  // Byte for byte: the bold objects become "\b " and "\b0 ", 0D 0A becomes a line break followed
  // by "\par ", and the byte 82 becomes the escape \'82.
  EXPECT_EQ(readFile(dir.file("out.rtf")), SMALL_RTF);
  EXPECT_EQ(readFile(dir.file("in.doc")), SMALL_DOC);
}

TEST(Batch, EverySwitchSelectsItsDirection) {
  const char* docToRtf[] = {"/d", "/D", "-d", "-D"};
  for (const char* s : docToRtf) {
    SCOPED_TRACE(s);
    // A new folder for each switch, so that a b.rtf left by the switch before cannot satisfy the
    // checks.
    ScopedTempDir dir;
    writeFile(dir.file("a.doc"), SMALL_DOC);
    // The second name is read, the third written, relative to the current folder.
    const RunResult r = runKalven({s, "a.doc", "b.rtf"}, dir.path());
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.output, RUNNING + DONE);
    EXPECT_EQ(readFile(dir.file("b.rtf")), SMALL_RTF);
  }
  const char* rtfToDoc[] = {"/r", "/R", "-r", "-R"};
  for (const char* s : rtfToDoc) {
    SCOPED_TRACE(s);
    ScopedTempDir dir;
    writeFile(dir.file("a.rtf"), SMALL_RTF_INPUT);
    const RunResult r = runKalven({s, "a.rtf", "b.doc"}, dir.path());
    EXPECT_EQ(r.exitCode, 0);
    // Only the opening words are compared here; ConvertsAFile compares the whole console text for
    // this direction.
    EXPECT_EQ(r.output.substr(0, RUNNING.size()), RUNNING);
    // The second-named file was read as RTF: the third is a Memo document with its preamble.
    const std::string doc = readFile(dir.file("b.doc"));
    ASSERT_GE(doc.size(), 325u);
    EXPECT_EQ(toHex(doc.substr(0, 3)), "FF 32 00");
    EXPECT_NE(doc.find("Hello"), std::string::npos);
    EXPECT_EQ(readFile(dir.file("a.rtf")), SMALL_RTF_INPUT);
  }
}

TEST(Batch, AnythingElseIsAnInteractiveStartThatPrintsTheUsage) {
  ScopedTempDir dir;
  writeFile(dir.file("a.doc"), SMALL_DOC);
  // A conversion needs exactly three arguments with the switch first, and the switch must match
  // whole: a letter or a blank after it, a second dash or a missing slash turns the start into an
  // interactive one.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"/d"},
      {"/d", "a.doc"},                    // two names are needed
      {"/d", "a.doc", "b.rtf", "c.rtf"},  // and no more
      {"/dx", "a.doc", "b.rtf"},
      {"d", "a.doc", "b.rtf"},
      {"/b", "a.doc", "b.rtf"},
      {"--d", "a.doc", "b.rtf"},
      {"/d ", "a.doc", "b.rtf"},
      {"a.doc", "/d", "b.rtf"},
  };
  for (const std::vector<std::string>& args : cases) {
    SCOPED_TRACE(testing::PrintToString(args));
    const RunResult r = runKalven(args, dir.path());
    EXPECT_EQ(r.exitCode, 1);
    // Compared as hex so that a difference in blanks or line ends can be read in the failure
    // message.
    EXPECT_EQ(toHex(r.output), toHex(USAGE));
    EXPECT_FALSE(fileExists(dir.file("b.rtf")));
  }
}

TEST(Batch, FileThatCannotBeOpenedIsNamedWithItsReasonBeforeTheShortUsage) {
  ScopedTempDir dir;
  writeFile(dir.file("in.doc"), SMALL_DOC);
  writeFile(dir.file("in.rtf"), SMALL_RTF_INPUT);
  // Linux lets a program open a folder for reading and fails only the read, so a successful open
  // alone does not prove that the input is usable.
  mkdir(dir.file("folder").c_str(), 0755);
  struct Case {
    std::vector<std::string> args;
    std::string error;  // standard error
  };
  // The reasons are the system's own texts for the failed call. An empty name is passed on like
  // any other and fails as a file that does not exist.
  const Case cases[] = {
      {{"/d", "nothere.doc", "x.rtf"},
       "kalven: cannot open input \"nothere.doc\": No such file or directory\n"},
      {{"/d", "folder", "out.rtf"},  // a folder is no document
       "kalven: cannot open input \"folder\": Is a directory\n"},
      {{"/d", "in.doc", "no/such/out.rtf"},
       "kalven: cannot open output \"no/such/out.rtf\": No such file or directory\n"},
      {{"/r", "missing.rtf", "out.doc"},
       "kalven: cannot open input \"missing.rtf\": No such file or directory\n"},
      {{"/r", "in.rtf", "no/such/out.doc"},
       "kalven: cannot open output \"no/such/out.doc\": No such file or directory\n"},
      {{"/r", "in.rtf", ""}, "kalven: cannot open output \"\": No such file or directory\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    std::string errors;
    const RunResult r = runKalven(c.args, dir.path(), &errors);
    EXPECT_EQ(r.exitCode, 2);
    // RUNNING is absent: both files must be open before the program announces a conversion.
    EXPECT_EQ(r.output, SHORT_USAGE);
    EXPECT_EQ(errors, c.error);
  }
  // These outputs belong to the cases whose input could not be opened, so the input has to be
  // checked before the output is created.
  for (const char* name : {"x.rtf", "out.rtf", "out.doc"}) EXPECT_FALSE(fileExists(dir.file(name)));
}

TEST(Batch, InputNamedAsOutputIsRefusedAndKept) {
  ScopedTempDir dir;
  writeFile(dir.file("in.doc"), SMALL_DOC);
  writeFile(dir.file("in.rtf"), SMALL_RTF_INPUT);
  // A hard link is a second name of equal standing for the same file. Comparing paths, even
  // resolved ones, would not find it; the identity of the file itself has to be compared.
  ASSERT_EQ(link(dir.file("in.doc").c_str(), dir.file("hard.doc").c_str()), 0);
  // The target of a symbolic link is looked up from the folder that holds the link, so the bare
  // name in.doc is enough.
  ASSERT_EQ(symlink("in.doc", dir.file("soft.doc").c_str()), 0);
  const std::vector<std::vector<std::string>> cases = {
      {"/d", "in.doc", "in.doc"},           {"/d", "in.doc", "./in.doc"},
      {"/d", "in.doc", dir.file("in.doc")}, {"/d", "hard.doc", "in.doc"},
      {"/d", "in.doc", "soft.doc"},         {"/r", "in.rtf", "in.rtf"},
  };
  for (const std::vector<std::string>& args : cases) {
    SCOPED_TRACE(testing::PrintToString(args));
    std::string errors;
    const RunResult r = runKalven(args, dir.path(), &errors);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.output, SAME_FILE + SHORT_USAGE);
    // The message repeats both names as they were typed, output first, and not in a resolved form.
    EXPECT_EQ(errors, "kalven: cannot open output \"" + args[2] +
                          "\": the same file as the input \"" + args[1] + "\"\n");
    // Opening a file for writing normally empties it, so the match must be noticed before that.
    // Unchanged contents after each case show that it was.
    EXPECT_EQ(readFile(dir.file("in.doc")), SMALL_DOC);
    EXPECT_EQ(readFile(dir.file("in.rtf")), SMALL_RTF_INPUT);
  }
}

TEST(Batch, BadContentIsReportedConvertedAroundAndEndsWithThree) {
  struct Case {
    std::string doc;
    // Only the text between the prologue and the closing brace, which the check below adds.
    std::string rtf;
    std::string reports;
  };
  // In the first case the length byte 05 covers the five bytes 05 77 01 03 FF, so the text goes on
  // at 62 and gives "ab". With length 0 only FF 00 is dropped and the b is kept. A cut object
  // leaves nothing in the output.
  const Case cases[] = {
      // An object of unknown type 0x77 between two letters.
      {hex("61 FF 05 77 01 03 FF 62"), "ab", UNKNOWN_OBJECT},
      // Length byte 0, then a letter.
      {hex("61 FF 00 62"), "ab", UNKNOWN_OBJECT},
      // A bold object cut after its type: the marker is the fifth byte from the end.
      {hex("61 FF 04 21"), "a", "\nERROR : the Document ends inside a GLED-Object !\n\n"},
      // The marker as the very last byte.
      {hex("61 FF"), "a", "\nERROR : the Document ends inside a GLED-Object !\n\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(toHex(c.doc));
    ScopedTempDir dir;
    writeFile(dir.file("in.doc"), c.doc);
    const RunResult r = runKalven({"/d", "in.doc", "out.rtf"}, dir.path());
    EXPECT_EQ(r.exitCode, 3);
    // Bad content does not stop the run: the report stands between RUNNING and DONE, and status 3
    // is the lasting sign of it.
    EXPECT_EQ(r.output, RUNNING + c.reports + DONE);
    // The closing brace is written even when the document ends inside an object, so the RTF stays
    // complete.
    EXPECT_EQ(readFile(dir.file("out.rtf")), PROLOGUE + c.rtf + "}\r\n");
  }
}

TEST(Batch, OutputThatCannotBeWrittenEndsWithFour) {
  ScopedTempDir dir;
  writeFile(dir.file("small.doc"), SMALL_DOC);
  // One MiB is more than an output buffer usually holds, so the write error comes up in the middle
  // of the conversion. The few bytes of small.doc can wait in the buffer until the flush.
  writeFile(dir.file("large.doc"), std::string(1 << 20, 'x'));
  writeFile(dir.file("bad.doc"), hex("61 FF 05 77 01 03 FF 62"));
  struct Case {
    const char* input;
    std::string reports;
  };
  const Case cases[] = {
      {"small.doc", ""},            // fails when the output is flushed
      {"large.doc", ""},            // fails while converting
      {"bad.doc", UNKNOWN_OBJECT},  // bad content too: the write failure decides
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    // /dev/full opens normally and fails each write with "No space left on device", which is why
    // the status is 4 and not the 2 of a file that cannot be opened.
    const RunResult r = runKalven({"/d", dir.file(c.input), "/dev/full"});
    EXPECT_EQ(r.exitCode, 4);
    // WRITE_FAILED takes the place of DONE, but a report about the content is still printed before
    // it.
    EXPECT_EQ(r.output, RUNNING + c.reports + WRITE_FAILED);
  }
  // A cleanup that deleted the failed output by its name would, when run as root, delete the
  // device.
  EXPECT_TRUE(fileExists("/dev/full"));
}

TEST(Batch, LongPathsAreUsedWhole) {
  ScopedTempDir dir;
  // Eleven nested folders of 99 bytes each: a path of more than 1100 bytes.
  std::string path = dir.path();
  for (int i = 0; i < 11; ++i) {
    // 98 equal letters and a "d" make 99 bytes, 100 with the slash, so eleven levels add 1100
    // bytes. Each name stays below the 255 bytes that Linux file systems usually allow.
    path += "/" + std::string(98, static_cast<char>('a' + i)) + "d";
    ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
  }
  const std::string input = path + "/" + std::string(200, 'i') + ".doc";
  const std::string output = path + "/" + std::string(200, 'o') + ".rtf";
  // Guards the point of the test: the folders add 1100 bytes and the file name with its slash 205,
  // so the path is well past 1000.
  ASSERT_GT(output.size(), 1000u);
  writeFile(input, SMALL_DOC);
  const RunResult r = runKalven({"/d", input, output});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.output, RUNNING + DONE);
  EXPECT_EQ(readFile(output), SMALL_RTF);
  // Cut at 254 bytes the name would have named another file.
  EXPECT_FALSE(fileExists(output.substr(0, 254)));
}

TEST(Batch, NameTooLongForTheSystemIsReportedAsNotOpenable) {
  ScopedTempDir dir;
  writeFile(dir.file("in.doc"), SMALL_DOC);
  // 5000 bytes exceed both the usual limit for one name, 255, and the Linux limit for a whole
  // path, 4096, so the open itself fails, for reading as well as for writing.
  const std::string huge = dir.path() + "/" + std::string(5000, 'n');
  const std::vector<std::vector<std::string>> cases = {
      {"/d", huge, dir.file("out.rtf")},
      {"/d", dir.file("in.doc"), huge},
      {"/r", huge, dir.file("out.doc")},
  };
  for (const std::vector<std::string>& args : cases) {
    const RunResult r = runKalven(args);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.output, SHORT_USAGE);
  }
}

TEST(Batch, BundledExampleConverts) {
  ScopedTempDir dir;
  const RunResult r = runKalven(
      {"/d", std::string(KALVEN_SOURCE_DIR) + "/examples/example.doc", dir.file("x.rtf")});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.output, RUNNING + DONE);
  const std::string rtf = readFile(dir.file("x.rtf"));
  // Fragments are compared, not the whole file: header and footer with their fields, characters
  // above 7F as hex escapes, bold, underline, a tab, indents and a page break. A missing one is
  // named and the loop goes on to the next.
  for (const char* part :
       {"{\\header\\f0 Club notes\tpage {\\chpgn}}",
        "{\\footer\\f0 Printed {\\field{\\*\\fldinst DATE}{\\fldrslt \\chdate }}}",
        "\\b Caf\\'82 M\\'81ller", "\\ul summer fair\\ul0 ",
        "Date:\r\n\\tab {\\field{\\*\\fldinst DATE}{\\fldrslt \\chdate }}",
        "\\par \\li300 B. Cakes", "\\par \\li0 II. Money", "\\page Appendix"}) {
    EXPECT_NE(rtf.find(part), std::string::npos) << part;
  }
}

TEST(RtfToDocBatch, ConvertsAFile) {
  ScopedTempDir dir;
  writeFile(dir.file("in.rtf"), "{\\rtf1\\ansi {\\b bold}\\par plain}");
  for (const char* sw : {"/r", "-R"}) {
    SCOPED_TRACE(sw);
    const RunResult run = runKalven({sw, dir.file("in.rtf"), dir.file("out.doc")});
    EXPECT_EQ(0, run.exitCode);
    EXPECT_EQ(RUNNING + DONE, run.output);
    // The end of the group restores the state before it, so the bold-off object follows "bold"
    // without a \b0 in the input; \par then gives 0D 0A.
    EXPECT_EQ(toHex(memoPreamble() + hex("FF 04 21 03 FF") + "bold" + hex("FF 04 20 03 FF 0D 0A") +
                    "plain"),
              toHex(readFile(dir.file("out.doc"))));
  }
}

TEST(RtfToDocBatch, ExitStatusAndConsole) {
  ScopedTempDir dir;
  writeFile(dir.file("ok.rtf"), "{\\rtf1 x}");
  writeFile(dir.file("stray.rtf"), "{\\rtf1 x}}y");
  writeFile(dir.file("hex.rtf"), "{\\rtf1 \\'4g}");
  writeFile(dir.file("long.rtf"), "{\\rtf1{\\header " + std::string(100, 'h') + "}x}");
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string output;
    std::string errors;  // standard error, when it is not about a file that cannot be opened
  };
  // Byte positions count from 0. In {\rtf1 x}}y the x is byte 7 and the surplus brace byte 9; in
  // {\rtf1 \'4g} the g, which is no hex digit, is byte 10. The header of 100 letters loses 100 -
  // 79 = 21.
  const Case cases[] = {
      {{"/r", "stray.rtf", "stray.doc"},
       3,
       RUNNING + "error 1 parsing rtf\n" + DONE,
       "kalven: error 1 at byte 9 of stray.rtf\n"},
      {{"/r", "hex.rtf", "a.doc"},
       3,
       RUNNING + "error 4 parsing rtf\n" + DONE,
       "kalven: error 4 at byte 10 of hex.rtf\n"},
      {{"/r", "long.rtf", "a.doc"},
       3,
       RUNNING + "\nERROR : header or footer text longer than 79 bytes, cut there !\n" + DONE,
       "kalven: not kept in a.doc: header text past 79 bytes (21 characters)\n"},
      {{"/r", "missing.rtf", "b.doc"}, 2, SHORT_USAGE, ""},
      {{"/r", ".", "b.doc"}, 2, SHORT_USAGE, ""},  // a folder is no input
      {{"/r", "ok.rtf", "no/such/dir/b.doc"}, 2, SHORT_USAGE, ""},
      {{"/r", "ok.rtf", "/dev/full"},
       4,
       RUNNING + "\nERROR : the output file could not be written completely !\n\n",
       "kalven: cannot write output \"/dev/full\": No space left on device\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    std::string errors;
    const RunResult run = runKalven(c.args, dir.path(), &errors);
    EXPECT_EQ(c.exitCode, run.exitCode);
    EXPECT_EQ(c.output, run.output);
    // For status 2 the reason on standard error is left to the Batch test of files that cannot be
    // opened, which compares it word for word.
    if (c.exitCode != 2) {
      EXPECT_EQ(c.errors, errors);
    }
  }
  EXPECT_FALSE(fileExists(dir.file("b.doc")));
  // The surplus brace ends the parse, so the x before it is kept and the y after it is not.
  EXPECT_EQ("x", readFile(dir.file("stray.doc")).substr(PREAMBLE_SIZE));  // up to the error
  // A read error: status 4, and the output's name is not created.
  const RunResult unreadable = runKalven({"/r", "/proc/self/mem", dir.file("c.output")});
  EXPECT_EQ(4, unreadable.exitCode);
  EXPECT_FALSE(fileExists(dir.file("c.output")));
  // Unlike a failed write, a failed read still ends with DONE, though both give status 4.
  EXPECT_EQ(RUNNING + "\nERROR : the RTF file could not be read completely !\n" + DONE,
            unreadable.output);
}

TEST(RtfToDocBatch, RefusesToConvertAFileOntoItself) {
  ScopedTempDir dir;
  const std::string rtf = "{\\rtf1 keep me}";
  writeFile(dir.file("in.rtf"), rtf);
  // The link has another name and extension, so only the identity of the file gives it away.
  ASSERT_EQ(0, link(dir.file("in.rtf").c_str(), dir.file("link.doc").c_str()));
  for (const std::string& out :
       {dir.file("in.rtf"), dir.file("link.doc"), dir.path() + "/./in.rtf"}) {
    SCOPED_TRACE(out);
    const RunResult run = runKalven({"/r", dir.file("in.rtf"), out});
    EXPECT_EQ(2, run.exitCode);
    EXPECT_EQ("\nInput and output are the same file: nothing converted.\n" + SHORT_USAGE,
              run.output);
    EXPECT_EQ(rtf, readFile(dir.file("in.rtf")));
  }
}

// The body is staged in a file without a name: nothing is left behind, and a user's file named
// kalven.$$$ in the current folder, which a fixed staging name there would overwrite, stays.
TEST(RtfToDocBatch, LeavesNoFileBehindAndKeepsAUsersFileNamedKalvenDollars) {
  ScopedTempDir dir;
  ScopedTempDir staging;
  // The runs inherit TMPDIR, so a staging file left behind would show in this otherwise empty
  // folder.
  ScopedEnv tmp("TMPDIR", staging.path());
  writeFile(dir.file("kalven.$$$"), "the user's own file");
  writeFile(dir.file("in.rtf"), "{\\rtf1 x}");
  writeFile(dir.file("bad.rtf"), "{\\rtf1 x");
  // The three ways a run can end are tried in turn: clean, with a parse error for the unclosed
  // group, and with a failed write. The parse error still leaves its document, so bad.doc is in
  // the list below.
  EXPECT_EQ(0, runKalven({"/r", "in.rtf", "out.doc"}, dir.path()).exitCode);
  EXPECT_EQ(3, runKalven({"/r", "bad.rtf", "bad.doc"}, dir.path()).exitCode);
  EXPECT_EQ(4, runKalven({"/r", "in.rtf", "/dev/full"}, dir.path()).exitCode);
  EXPECT_EQ("the user's own file", readFile(dir.file("kalven.$$$")));
  EXPECT_EQ((std::set<std::string>{"bad.doc", "bad.rtf", "in.rtf", "kalven.$$$", "out.doc"}),
            filesIn(dir.path()));
  EXPECT_TRUE(filesIn(staging.path()).empty());
}

// The body is staged only for an output that cannot be written at an offset (a pipe); a file
// needs no staging file.
TEST(RtfToDocBatch, NoStagingFileEndsWithStatus4) {
  ScopedTempDir dir;
  // This folder is never created, so no temporary file can be made in it.
  ScopedEnv tmp("TMPDIR", dir.file("missing"));
  writeFile(dir.file("in.rtf"), "{\\rtf1 x}");
  std::string errors;
  // The name "-" sends the document to standard output. The console words then move to standard
  // error, where they cannot mix with the document.
  const RunResult piped = runKalven({"/r", "in.rtf", "-"}, dir.path(), &errors);
  EXPECT_EQ(4, piped.exitCode);
  EXPECT_EQ("", piped.output);
  EXPECT_EQ(RUNNING + "\nERROR : no temporary file for the body could be created !\n" +
                "\nERROR : the output file could not be written completely !\n\n",
            errors);
  // The same unusable TMPDIR does no harm here, because a regular file can be written at an
  // offset.
  const RunResult file = runKalven({"/r", "in.rtf", "out.doc"}, dir.path());
  EXPECT_EQ(0, file.exitCode);
  EXPECT_EQ(RUNNING + DONE, file.output);
  EXPECT_EQ("x", readFile(dir.file("out.doc")).substr(PREAMBLE_SIZE));
}

TEST(RtfToDocBatch, NamesOfAnyLength) {
  ScopedTempDir dir;
  std::string path = dir.path();
  for (int i = 0; i < 3; ++i) {
    // Three names of 200 bytes are each allowed, but together they make a path of more than 600
    // bytes.
    path += "/" + std::string(200, static_cast<char>('a' + i));
    std::filesystem::create_directory(path);
  }
  writeFile(path + "/in.rtf", "{\\rtf1 long}");
  const RunResult run = runKalven({"/r", path + "/in.rtf", path + "/out.doc"});
  EXPECT_EQ(0, run.exitCode);
  EXPECT_EQ("long", readFile(path + "/out.doc").substr(PREAMBLE_SIZE));
}

// Word processors' RTF: every file becomes a well-formed Memo document.

TEST(RtfToDocCorpus, WordProcessorFilesConvert) {
  const std::filesystem::path corpus =
      std::filesystem::path(KALVEN_SOURCE_DIR) / "../shared/interop-rtf-samples/corpus";
  // The corpus lies outside the source folder and may be absent, so the test is then skipped with
  // a message and does not fail.
  if (!std::filesystem::is_directory(corpus)) {
    GTEST_SKIP() << "no RTF corpus at " << corpus << ": the word-processor files are not checked";
  }
  ScopedTempDir dir;
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
    const std::string name = entry.path().filename().string();
    SCOPED_TRACE(name);
    ++files;
    const RunResult run = runKalven({"/r", entry.path().string(), dir.file("out.doc")});
    // A file with this in its name is expected to have a closing brace too many, and so to end
    // with error 1 like stray.rtf above. The others must convert without a report.
    const bool stray = name.find("brace_mismatch") != std::string::npos;
    EXPECT_EQ(stray ? 3 : 0, run.exitCode);
    EXPECT_EQ(RUNNING + (stray ? "error 1 parsing rtf\n" : "") + DONE, run.output);
    const std::string doc = readFile(dir.file("out.doc"));
    EXPECT_EQ("", memoDocumentFault(doc));
    // More than the preamble, so some content of the file reached the document.
    EXPECT_GT(doc.size(), size_t{PREAMBLE_SIZE});
  }
  // Without a lower bound an empty corpus folder would pass, since the loop would check nothing.
  EXPECT_GE(files, 10);
}

}  // namespace
