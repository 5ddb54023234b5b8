// The command line as other command-line tools have it: help and version, unknown switches,
// "-" for standard input and output, several inputs into a folder, and inputs of the wrong
// kind, each through the built program with its exact standard output, standard error, exit
// status and files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "app/batch_fixture.h"
#include "memo/doc_to_rtf.h"
#include "memo/memo_format.h"
#include "testing/documents.h"
#include "testing/test_util.h"

namespace {

const std::string CLEAN = RUNNING + DONE;

// "Hi" and an object of the unknown type 0x77: marker, length 4, type, back length 3, marker.
const std::string ODD_DOC = hex("48 69 FF 04 77 03 FF");
const std::string ODD_RTF = PROLOGUE + "Hi}\r\n";
const std::string HELLO_BODY = "Hello" + hex("0D 0A");

std::string notRtf(const std::string& name) {
  return "kalven: \"" + name +
         "\" is not an RTF file (it does not begin with {\\rtf): nothing converted\n";
}
std::string isRtf(const std::string& name) {
  return "kalven: \"" + name + "\" is an RTF file: convert it with /r\n";
}
std::string unknownSwitch(const std::string& text) {
  return "kalven: unknown switch \"" + text + "\"\n";
}

// How standard input is given to the program.
enum Input { NO_INPUT, INPUT_FILE, INPUT_PIPE };

struct Case {
  std::vector<std::string> args;
  std::string out;     // standard output
  std::string errors;  // standard error
  int exitCode;
  std::map<std::string, std::string> files = {};  // made by the run: name, then bytes
  Input input = NO_INPUT;
  std::string stdinBytes = "";
};

// Runs c in a folder holding letter.doc, LETTER.DOC, odd.doc, letter.rtf, plain (a Memo
// document without extension) and the empty folder rtf; checks everything it printed and that
// it made exactly the files it names, leaving the others as they were.
void check(const Case& c) {
  SCOPED_TRACE(testing::PrintToString(c.args));
  ScopedTempDir dir;
  const std::map<std::string, std::string> given = {
      {"letter.doc", SMALL_DOC}, {"LETTER.DOC", SMALL_DOC},       {"odd.doc", ODD_DOC},
      {"plain", SMALL_DOC},      {"letter.rtf", SMALL_RTF_INPUT},
  };
  for (const auto& [name, bytes] : given) writeFile(dir.file(name), bytes);
  ASSERT_EQ(mkdir(dir.file("rtf").c_str(), 0755), 0);
  writeFile(dir.file("stdin"), c.stdinBytes);
  std::string errors;
  const RunResult r = runProgram(
      KALVEN_BINARY, c.args, dir.path(),
      [&] {
        if (c.input == NO_INPUT) return true;
        if (c.input == INPUT_FILE) {
          const int fd = open(dir.file("stdin").c_str(), O_RDONLY);
          return fd >= 0 && dup2(fd, STDIN_FILENO) == STDIN_FILENO;
        }
        // A pipe that holds all of the bytes (less than a pipe's buffer) and then ends.
        int fds[2];
        if (pipe(fds) != 0) return false;
        const bool written = write(fds[1], c.stdinBytes.data(), c.stdinBytes.size()) ==
                             static_cast<ssize_t>(c.stdinBytes.size());
        close(fds[1]);
        return written && dup2(fds[0], STDIN_FILENO) == STDIN_FILENO;
      },
      &errors);
  EXPECT_EQ(r.exitCode, c.exitCode);
  EXPECT_EQ(r.output, c.out);
  EXPECT_EQ(errors, c.errors);
  std::set<std::string> expected = {"rtf", "stdin"};
  for (const auto& [name, bytes] : given) expected.insert(name);
  std::set<std::string> inFolder;
  for (const auto& [name, bytes] : c.files) {
    EXPECT_EQ(toHex(readFile(dir.file(name))), toHex(bytes)) << name;
    if (name.rfind("rtf/", 0) == 0) {
      inFolder.insert(name.substr(4));
    } else {
      expected.insert(name);
    }
  }
  EXPECT_EQ(filesIn(dir.path()), expected);
  EXPECT_EQ(filesIn(dir.file("rtf")), inFolder);
  for (const auto& [name, bytes] : given) {
    if (c.files.count(name) == 0) {
      EXPECT_EQ(readFile(dir.file(name)), bytes) << name;
    }
  }
}

TEST(CommandLine, HelpVersionAndUnknownSwitches) {
  const Case cases[] = {
      {{"--help"}, USAGE, "", 0},
      {{"-h"}, USAGE, "", 0},
      {{"/?"}, USAGE, "", 0},
      {{"--help", "letter.doc", "x.rtf"}, USAGE, "", 0},
      {{"-q", "--help"}, USAGE, "", 0},
      {{"--version"}, "kalven 1.0\n", "", 0},
      // An unknown switch is named before the usage; the status stays that of a start that
      // is no batch command.
      {{"-x"}, USAGE, unknownSwitch("-x"), 1},
      {{"/dx", "letter.doc", "x.rtf"}, USAGE, unknownSwitch("/dx"), 1},
      {{"--d", "letter.doc", "x.rtf"}, USAGE, unknownSwitch("--d"), 1},
      {{"/d ", "letter.doc", "x.rtf"}, USAGE, unknownSwitch("/d "), 1},
      {{"--Help"}, USAGE, unknownSwitch("--Help"), 1},
      {{"-q", "-q", "/d", "letter.doc", "x.rtf"}, USAGE, unknownSwitch("-q"), 1},
      // Starts that are no batch command and name no switch: the usage alone.
      {{}, USAGE, "", 1},
      {{"-q"}, USAGE, "", 1},
      {{"/d"}, USAGE, "", 1},
      {{"/d", "letter.doc"}, USAGE, "", 1},
      {{"/d", "letter.doc", "plain", "x.rtf"}, USAGE, "", 1},  // the last is no folder
      {{"letter.doc", "/d", "x.rtf"}, USAGE, "", 1},
      {{"-", "letter.doc", "x.rtf"}, USAGE, "", 1},
      {{"/tmp/letter.doc"}, USAGE, "", 1},  // a path, not a switch
  };
  for (const Case& c : cases) check(c);
}

TEST(CommandLine, ADashIsStandardInputOrOutputAndMessagesThenGoToStandardError) {
  const Case cases[] = {
      {{"/d", "-", "x.rtf"}, CLEAN, "", 0, {{"x.rtf", SMALL_RTF}}, INPUT_FILE, SMALL_DOC},
      {{"/d", "-", "x.rtf"}, CLEAN, "", 0, {{"x.rtf", SMALL_RTF}}, INPUT_PIPE, SMALL_DOC},
      {{"/d", "letter.doc", "-"}, SMALL_RTF, CLEAN, 0},
      {{"/d", "letter.doc", "./-"}, CLEAN, "", 0, {{"-", SMALL_RTF}}},  // a file of that name
      {{"/d", "letter.doc", "/dev/stdout"}, SMALL_RTF, CLEAN, 0},
      {{"-D", "-", "-"}, SMALL_RTF, CLEAN, 0, {}, INPUT_PIPE, SMALL_DOC},
      {{"/d", "odd.doc", "-"}, ODD_RTF, RUNNING + UNKNOWN_OBJECT + DONE, 3},
      {{"/r", "-", "x.doc"},
       CLEAN,
       "",
       0,
       {{"x.doc", memoPreamble() + HELLO_BODY}},
       INPUT_PIPE,
       SMALL_RTF_INPUT},
      {{"/r", "letter.rtf", "-"}, memoPreamble() + HELLO_BODY, CLEAN, 0},
      // Refusals: the short usage goes with the messages.
      {{"/r", "-", "x.doc"}, SHORT_USAGE, notRtf("-"), 2, {}, INPUT_PIPE, SMALL_DOC},
      {{"/d", "-", "-"}, "", isRtf("-") + SHORT_USAGE, 2, {}, INPUT_FILE, SMALL_RTF_INPUT},
      {{"/d", "nothere.doc", "-"},
       "",
       "kalven: cannot open input \"nothere.doc\": No such file or directory\n" + SHORT_USAGE,
       2},
      // "-" read from the very file the output names: refused, the file kept as it was.
      {{"/d", "-", "stdin"},
       "\nInput and output are the same file: nothing converted.\n" + SHORT_USAGE,
       "kalven: cannot open output \"stdin\": the same file as the input \"-\"\n",
       2,
       {{"stdin", SMALL_DOC}},
       INPUT_FILE,
       SMALL_DOC},
  };
  for (const Case& c : cases) check(c);
}

TEST(CommandLine, InputsIntoAFolderEachUnderItsNameWithTheOtherExtension) {
  const std::string missing =
      "kalven: cannot open input \"nothere.doc\": No such file or directory\n";
  const Case cases[] = {
      // Two names where the second is a folder.
      {{"/d", "letter.doc", "rtf"},
       "letter.doc:\n" + CLEAN,
       "",
       0,
       {{"rtf/letter.rtf", SMALL_RTF}}},
      {{"/d", "letter.doc", "rtf/"},
       "letter.doc:\n" + CLEAN,
       "",
       0,
       {{"rtf/letter.rtf", SMALL_RTF}}},
      // Each extension replaced, a name without one given it; one that fails stops none of the
      // others, and the status is the highest (3 over 2).
      {{"/d", "letter.doc", "LETTER.DOC", "nothere.doc", "odd.doc", "plain", "rtf"},
       "letter.doc:\n" + CLEAN + "LETTER.DOC:\n" + CLEAN + "nothere.doc:\n" + SHORT_USAGE +
           "odd.doc:\n" + RUNNING + UNKNOWN_OBJECT + DONE + "plain:\n" + CLEAN,
       missing,
       3,
       {{"rtf/letter.rtf", SMALL_RTF},
        {"rtf/LETTER.rtf", SMALL_RTF},
        {"rtf/odd.rtf", ODD_RTF},
        {"rtf/plain.rtf", SMALL_RTF}}},
      {{"/d", "odd.doc", "letter.doc", "rtf"},
       "odd.doc:\n" + RUNNING + UNKNOWN_OBJECT + DONE + "letter.doc:\n" + CLEAN,
       "",
       3,
       {{"rtf/odd.rtf", ODD_RTF}, {"rtf/letter.rtf", SMALL_RTF}}},
      // RTF to Memo: .rtf becomes .doc; an input of the wrong kind is refused on its own.
      {{"-r", "letter.rtf", "letter.doc", "rtf"},
       "letter.rtf:\n" + CLEAN + "letter.doc:\n" + SHORT_USAGE,
       notRtf("letter.doc"),
       2,
       {{"rtf/letter.doc", memoPreamble() + HELLO_BODY}}},
      // Into the current folder: the Memo document beside the RTF file is replaced.
      {{"/r", "letter.rtf", "."},
       "letter.rtf:\n" + CLEAN,
       "",
       0,
       {{"letter.doc", memoPreamble() + HELLO_BODY}}},
      // A name that lands on its input is refused as in a single conversion.
      {{"/d", "plain", "letter.doc", "."},
       "plain:\n" + CLEAN + "letter.doc:\n" + CLEAN,
       "",
       0,
       {{"plain.rtf", SMALL_RTF}, {"letter.rtf", SMALL_RTF}}},
  };
  for (const Case& c : cases) check(c);
}

TEST(CommandLine, AnInputOfTheOtherKindIsRefusedBeforeAnythingIsWritten) {
  const std::string bomRtf = hex("EF BB BF") + " \r\n\t" + SMALL_RTF_INPUT;
  const Case cases[] = {
      {{"/r", "letter.doc", "x.doc"}, SHORT_USAGE, notRtf("letter.doc"), 2},
      {{"/r", "plain", "letter.rtf"}, SHORT_USAGE, notRtf("plain"), 2},  // kept as it was
      {{"/d", "letter.rtf", "x.rtf"}, SHORT_USAGE, isRtf("letter.rtf"), 2},
      {{"/r", "-", "x.doc"}, SHORT_USAGE, notRtf("-"), 2, {}, INPUT_FILE, ""},
      {{"/r", "-", "x.doc"}, SHORT_USAGE, notRtf("-"), 2, {}, INPUT_FILE, "{\\rt"},
      {{"/r", "-", "x.doc"}, SHORT_USAGE, notRtf("-"), 2, {}, INPUT_FILE, "{\\RTF1}"},
      {{"/r", "-", "x.doc"},
       SHORT_USAGE,
       notRtf("-"),
       2,
       {},
       INPUT_FILE,
       hex("EF BB") + SMALL_RTF_INPUT},  // a mark cut short
      {{"/r", "-", "x.doc"}, SHORT_USAGE, notRtf("-"), 2, {}, INPUT_FILE, "x{\\rtf1 }"},
      // A byte order mark and white space before "{\rtf" make it RTF; they are no text.
      {{"/r", "-", "x.doc"},
       CLEAN,
       "",
       0,
       {{"x.doc", memoPreamble() + HELLO_BODY}},
       INPUT_FILE,
       bomRtf},
      {{"/r", "-", "x.doc"},
       CLEAN,
       "",
       0,
       {{"x.doc", memoPreamble() + HELLO_BODY}},
       INPUT_PIPE,
       bomRtf},
      {{"/d", "-", "x.rtf"}, SHORT_USAGE, isRtf("-"), 2, {}, INPUT_PIPE, bomRtf},
      // Anything else is a Memo document, however it begins.
      {{"/d", "-", "x.rtf"},
       CLEAN,
       "",
       0,
       {{"x.rtf", PROLOGUE + "\\{\\\\RTF1\\}}\r\n"}},
       INPUT_FILE,
       "{\\RTF1}"},
      {{"/d", "-", "x.rtf"}, CLEAN, "", 0, {{"x.rtf", PROLOGUE + "}\r\n"}}, INPUT_PIPE, ""},
  };
  for (const Case& c : cases) check(c);
}

// What RTF to Memo could not keep: one line on standard error after the conversion, kind by
// kind in a fixed order, singular for one; none when everything was kept or with -q, and the
// status is what it would be without it.
TEST(CommandLine, WhatAConversionCouldNotKeepIsNamedOnStandardError) {
  const std::string everything =
      "{\\rtf1 {\\i a}{\\i b} c {\\i d\\par e}"  // italic: two runs ("ab", "d e")
      "\\strike x\\strike0 {\\super 2}{\\sub 3}{\\scaps s}"
      "{\\v hidden}"                                                   // six characters left out
      "{\\pict 00}{\\*\\shppict{\\pict 01}}{\\nonshppict{\\pict 02}}"  // two pictures
      "{\\object{\\*\\objdata 00}{\\result{\\pict 03}}}"  // one object, its picture its own
      "{\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt link}}"
      "{\\field{\\*\\fldinst PAGE}{\\fldrslt 1}}\\par "          // a page number is kept
      "\\trowd a\\cell b\\cell\\row\\trowd c\\par d\\cell\\row"  // one table of two rows
      "\\pard after\\par\\trowd x\\cell\\row"                    // and another
      "\\uc0\\u20013\\u20014}";                                  // two characters as '?'
  const std::string everythingLine =
      "italic (2 runs), strikethrough (1 run), small capitals (1 run), superscript (1 run), "
      "subscript (1 run), hidden text (6 characters), 2 pictures, 1 object, 1 field (as its "
      "text), 2 tables (as tab-separated rows), 2 characters as \"?\"\n";
  const std::string everythingBody = "ab c d" + hex("0D 0A") + "ex23slink" +
                                     hex("FF 07 40 6E 02 04 06 FF 0D 0A") + "a\tb" + hex("0D 0A") +
                                     "c" + hex("0D 0A") + "d" + hex("0D 0A") + "after" +
                                     hex("0D 0A") + "x" + hex("0D 0A") + "??";
  // A header of 85 letters: the last 6 do not fit its 79 bytes.
  const std::string longHeader =
      "{\\rtf1{\\header " + std::string(85, 'h') + "}{\\i one}{\\pict 00}}";
  const std::string cut = "\nERROR : header or footer text longer than 79 bytes, cut there !\n";
  const std::string headerLine =
      "italic (1 run), 1 picture, header text past 79 bytes (6 characters)\n";
  const Case cases[] = {
      {{"/r", "-", "x.doc"},
       CLEAN,
       "kalven: not kept in x.doc: " + everythingLine,
       0,
       {{"x.doc", memoPreamble() + everythingBody}},
       INPUT_FILE,
       everything},
      {{"-q", "/r", "-", "x.doc"},
       CLEAN,
       "",
       0,
       {{"x.doc", memoPreamble() + everythingBody}},
       INPUT_FILE,
       everything},
      {{"/r", "-", "-"},
       memoPreamble() + everythingBody,
       CLEAN + "kalven: not kept in -: " + everythingLine,
       0,
       {},
       INPUT_PIPE,
       everything},
      {{"/r", "-", "x.doc"},
       RUNNING + cut + DONE,
       "kalven: not kept in x.doc: " + headerLine,
       3,
       {{"x.doc", memoPreamble(std::string(79, 'h')) + "one"}},
       INPUT_FILE,
       longHeader},
      // Each file of a folder names its own output; one that keeps everything says nothing.
      {{"/r", "-", "letter.rtf", "rtf"},
       "-:\n" + CLEAN + "letter.rtf:\n" + CLEAN,
       "kalven: not kept in rtf/-.doc: " + everythingLine,
       0,
       {{"rtf/-.doc", memoPreamble() + everythingBody},
        {"rtf/letter.doc", memoPreamble() + HELLO_BODY}},
       INPUT_FILE,
       everything},
      // Nothing is said where nothing was written.
      {{"/r", "-", "/dev/full"},
       RUNNING + "\nERROR : the output file could not be written completely !\n\n",
       "kalven: cannot write output \"/dev/full\": No space left on device\n",
       4,
       {},
       INPUT_FILE,
       everything},
  };
  for (const Case& c : cases) check(c);
}

// A document sent to the file that standard output was opened on is not mixed with the
// messages, which go to standard error.
TEST(CommandLine, AnOutputThatIsStandardOutputsFileGetsTheDocumentAlone) {
  ScopedTempDir dir;
  writeFile(dir.file("letter.doc"), SMALL_DOC);
  std::string errors;
  const RunResult r = runProgram(
      KALVEN_BINARY, {"/d", "letter.doc", "out.rtf"}, dir.path(),
      [&] {
        const int fd = open(dir.file("out.rtf").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        return fd >= 0 && dup2(fd, STDOUT_FILENO) == STDOUT_FILENO;
      },
      &errors);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.output, "");
  EXPECT_EQ(errors, CLEAN);
  EXPECT_EQ(readFile(dir.file("out.rtf")), SMALL_RTF);
}

}  // namespace
