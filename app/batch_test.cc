// Runs the built kalven program on small files and checks its exit status, its console text and
// the files it leaves.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "testing/test_util.h"

namespace {

const std::string USAGE =
    "\n"
    "KALVEN 1.0 - Memo documents of the HP 100LX to RTF and back\n"
    "\n"
    "\n"
    "KALVEN [/d]|[/r] [infile] [outfile]\n"
    "\n"
    "/d /r     : Batch-Mode (for Desktop)\n"
    "/d means DOC to RTF  - /r means RTF to DOC\n"
    "infile    : Input-File\n"
    "outfile   : Output-File\n"
    "\n";
const std::string SHORT_USAGE = "\n KALVEN [/d]|[/r] [infile] [outfile] \n\n\n";
const std::string RUNNING = "\nRUNNING...\n\n";
const std::string DONE = "\nDONE...\n\n";
const std::string WRITE_FAILED = "\nERROR : the output file could not be written completely !\n\n";
const std::string UNKNOWN_OBJECT = "\nERROR : unknown GLED-Object in Document !\n\n";
const std::string SAME_FILE = "\nInput and output are the same file: nothing converted.\n";

const std::string PROLOGUE = "{\\rtf1\\pc \\deff0{\\fonttbl{\\f0\\fnil default;}}\r\n";

// "Hi", bold "x", a paragraph end and an e acute: 48 69, bold on, 78, bold off, 0D 0A, 82.
const std::string SMALL_DOC = hex("48 69 FF 04 21 03 FF 78 FF 04 20 03 FF 0D 0A 82");
const std::string SMALL_RTF = PROLOGUE + "Hi\\b x\\b0 \r\n\\par \\'82}\r\n";

// A minimal RTF document: its conversion to a Memo document must at least hold the preamble.
const std::string SMALL_RTF_INPUT = "{\\rtf1\\pc Hello\\par }";

TEST(Batch, CleanConversionWritesTheRtfAndEndsWithZero) {
  ScopedTempDir dir;
  writeFile(dir.file("in.doc"), SMALL_DOC);
  const RunResult r = runKalven({"/d", dir.file("in.doc"), dir.file("out.rtf")});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.output, RUNNING + DONE);
  EXPECT_EQ(readFile(dir.file("out.rtf")), SMALL_RTF);
  EXPECT_EQ(readFile(dir.file("in.doc")), SMALL_DOC);
}

TEST(Batch, EverySwitchSelectsItsDirection) {
  const char* docToRtf[] = {"/d", "/D", "-d", "-D"};
  for (const char* s : docToRtf) {
    SCOPED_TRACE(s);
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
    EXPECT_EQ(toHex(r.output), toHex(USAGE));
    EXPECT_FALSE(fileExists(dir.file("b.rtf")));
  }
}

TEST(Batch, FileThatCannotBeOpenedIsNamedWithItsReasonBeforeTheShortUsage) {
  ScopedTempDir dir;
  writeFile(dir.file("in.doc"), SMALL_DOC);
  writeFile(dir.file("in.rtf"), SMALL_RTF_INPUT);
  mkdir(dir.file("folder").c_str(), 0755);
  struct Case {
    std::vector<std::string> args;
    std::string error;  // standard error
  };
  const Case cases[] = {
      {{"/d", "nothere.doc", "x.rtf"},
       "kalven: cannot open input \"nothere.doc\": No such file or directory\n"},
      {{"/d", "folder", "out.rtf"},  // a folder is no document
       "kalven: cannot open input \"folder\": Is a directory\n"},
      {{"/d", "in.doc", "no/such/out.rtf"},
       "kalven: cannot open output \"no/such/out.rtf\": No such file or directory\n"},
      {{"/d", "in.doc", "folder"}, "kalven: cannot open output \"folder\": Is a directory\n"},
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
    EXPECT_EQ(r.output, SHORT_USAGE);
    EXPECT_EQ(errors, c.error);
  }
  for (const char* name : {"x.rtf", "out.rtf", "out.doc"}) EXPECT_FALSE(fileExists(dir.file(name)));
}

TEST(Batch, InputNamedAsOutputIsRefusedAndKept) {
  ScopedTempDir dir;
  writeFile(dir.file("in.doc"), SMALL_DOC);
  writeFile(dir.file("in.rtf"), SMALL_RTF_INPUT);
  ASSERT_EQ(link(dir.file("in.doc").c_str(), dir.file("hard.doc").c_str()), 0);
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
    EXPECT_EQ(errors, "kalven: cannot open output \"" + args[2] +
                          "\": the same file as the input \"" + args[1] + "\"\n");
    EXPECT_EQ(readFile(dir.file("in.doc")), SMALL_DOC);
    EXPECT_EQ(readFile(dir.file("in.rtf")), SMALL_RTF_INPUT);
  }
}

TEST(Batch, BadContentIsReportedConvertedAroundAndEndsWithThree) {
  struct Case {
    std::string doc;
    std::string rtf;
    std::string reports;
  };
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
    EXPECT_EQ(r.output, RUNNING + c.reports + DONE);
    EXPECT_EQ(readFile(dir.file("out.rtf")), PROLOGUE + c.rtf + "}\r\n");
  }
}

TEST(Batch, OutputThatCannotBeWrittenEndsWithFour) {
  ScopedTempDir dir;
  writeFile(dir.file("small.doc"), SMALL_DOC);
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
    const RunResult r = runKalven({"/d", dir.file(c.input), "/dev/full"});
    EXPECT_EQ(r.exitCode, 4);
    EXPECT_EQ(r.output, RUNNING + c.reports + WRITE_FAILED);
  }
  EXPECT_TRUE(fileExists("/dev/full"));
}

TEST(Batch, LongPathsAreUsedWhole) {
  ScopedTempDir dir;
  // Eleven nested folders of 99 bytes each: a path of more than 1100 bytes.
  std::string path = dir.path();
  for (int i = 0; i < 11; ++i) {
    path += "/" + std::string(98, static_cast<char>('a' + i)) + "d";
    ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
  }
  const std::string input = path + "/" + std::string(200, 'i') + ".doc";
  const std::string output = path + "/" + std::string(200, 'o') + ".rtf";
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
  for (const char* part :
       {"{\\header Club notes\tpage \\chpgn  }", "{\\footer Printed \\chdate }",
        "\\b Caf\\'82 M\\'81ller", "\\ul summer fair\\ul0 ", "Date:\r\n\\tab \\chdate ",
        "\\par \\li300 B. Cakes", "\\par \\li0 II. Money", "\\page Appendix"}) {
    EXPECT_NE(rtf.find(part), std::string::npos) << part;
  }
}

}  // namespace
