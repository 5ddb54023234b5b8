/*
 * Runs the external file picker and the two conversion dialogs in temporary directories and checks
 * the names, files and screen they leave. The picker tests put a small shell script named pick on
 * the search path and call pickFileName directly. The dialog tests queue all keystrokes first,
 * then call the dialog, and judge it by the simulated screen, its drawing log, the two global file
 * names and the directory. Another test compares what a dialog converts with what a batch run
 * writes for the same input.
 */
#include "app/convert_dialogs.h"

#include <filesystem>
#include <set>
#include <string>

#include "app/interactive_fixture.h"

namespace {

// A picker that writes the bytes of the file "answer" as the list file and notes each run.
constexpr char COPYING_PICKER[] =
    "echo run >> pick.log\n"
    "cp answer 'c:\\file.lst'\n";

class PickFileName : public testing::Test {
 protected:
  // Both names start with values that no case picks, so a name that was wrongly overwritten, or
  // set to "NONE", shows up.
  void SetUp() override {
    DocFileName = "doc";
    RtfFileName = "rtf";
    writeScript(bin.file("pick"), COPYING_PICKER);
  }
  ScopedTempDir dir;
  ScopedTempDir bin;
};

TEST_F(PickFileName, TheFirstLineOfTheListFileBecomesTheName) {
  struct Case {
    std::string listFile;
    std::string name;
  };
  // The last lengths probe the limit of 79 characters, which counts the line end: 100 letters are
  // cut to 79, while 78 letters and a CR LF just fit, because the pair is read as one LF. The
  // empty first line differs from the empty file: it reads as a lone LF, which is not empty, and
  // is then cut to an empty name.
  const Case cases[] = {
      {"C:\\MEMO\\A.DOC\r\n", "C:\\MEMO\\A.DOC"},
      {"/home/me/letter.rtf\nsecond line\n", "/home/me/letter.rtf"},
      {"no line end", "no line end"},
      {"", "*"},                                           // an empty list file leaves the target
      {"\r\nlater.doc\r\n", ""},                           // an empty first line empties it
      {"ab" + hex("01") + "cd\n", "ab"},                   // cut at the first control character
      {"a" + hex("1F") + "b\r\n", "a" + hex("1F") + "b"},  // 0x1F itself is kept
      {"x\ry\n", "x"},                                     // a lone CR is a control character too
      {std::string(100, 'n') + "\n", std::string(79, 'n')},
      {std::string(78, 'm') + "\r\n", std::string(78, 'm')},
      {"caf" + hex("82") + ".doc\n", "caf" + hex("82") + ".doc"},  // code page 850 bytes pass
  };
  // The list file name is relative here, backslash and all, so script and pickFileName only meet
  // in the same current directory.
  InDirectory in(dir.path(), bin.path());
  for (const Case& c : cases) {
    SCOPED_TRACE(toHex(c.listFile));
    writeFile(dir.file("answer"), c.listFile);
    // Set again for each case, since the name picked before would otherwise stand in for "*" where
    // the target must stay unchanged.
    RtfFileName = "*";
    pickFileName(RtfFileName);
    EXPECT_EQ(c.name, RtfFileName);
    EXPECT_EQ("doc", DocFileName);
    // Holds for the empty list file too, because the file is deleted before its line is looked at.
    EXPECT_FALSE(fileExists(dir.file("c:\\file.lst")));
  }
}

TEST_F(PickFileName, AFailedPickSetsTheMemoNameToNone) {
  struct Case {
    const char* what;
    std::string picker;  // empty: no picker on the search path at all
  };
  // The first picker does leave a good list file, but its exit status is checked first, so the
  // name in it must not be used.
  const Case cases[] = {
      {"picker fails", "cp answer 'c:\\file.lst'\nexit 1\n"},
      {"picker succeeds without a list file", "exit 0\n"},
      {"no picker", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh directory for each case: the failing picker leaves its list file behind, and the
    // next picker, which writes none, would seem to have chosen that name.
    ScopedTempDir work;
    ScopedTempDir path;
    if (!c.picker.empty()) writeScript(path.file("pick"), c.picker);
    writeFile(work.file("answer"), "chosen.rtf\r\n");
    // Without a picker the search path holds nothing that could answer to "pick".
    InDirectory in(work.path(), path.path());
    // The search path becomes the empty directory alone. The shell still starts, finds no such
    // command and returns a non-zero status, which counts as a failed pick.
    if (c.picker.empty()) setenv("PATH", path.path().c_str(), 1);
    DocFileName = "typed.doc";
    RtfFileName = "*";
    pickFileName(RtfFileName);
    // The pick was for the RTF name, yet it is the Memo name that is lost; the RTF field keeps its
    // "*".
    EXPECT_EQ("NONE", DocFileName);
    EXPECT_EQ("*", RtfFileName);
  }
}

class ConvertDialogs : public InteractiveTest {
 protected:
  // Queues the steps, runs the dialog and checks that it used up every event. Answers to message
  // boxes are supplied as they are needed and counted in boxWaits, so a test need not queue keys
  // for them.
  void runDialog(void (*dialog)(), const std::vector<std::string>& steps) {
    // Each step is typed text, or a key in braces: "{Enter}".
    for (const std::string& step : steps) {
      if (step.size() > 2 && step.front() == '{' && step.back() == '}') {
        queueKey(step.substr(1, step.size() - 2));
      } else {
        queueText(step);
      }
    }
    // A box that waits after the queue is used up gets one Enter per wait; the last one stays
    // pending, as for the main loop.
    const int waitsBefore = boxWaits;
    simSetInputHook([this] {
      ++boxWaits;
      queueKey("Enter");
      return true;
    });
    dialog();
    // Taken off before the key is read below, so that the hook cannot supply the very Enter whose
    // presence is being checked.
    simSetInputHook(nullptr);
    EXPECT_EQ(0u, simQueuedEvents());
    if (boxWaits > waitsBefore) {
      // Enter as scan code 0x1C and character 0x0D. Reading it also keeps it from reaching the
      // next dialog of the same test.
      EXPECT_EQ(0x1C0D, kbdReadKey());
    }
  }

  // Grows over all runs of a test; one that expects a count for each dialog sets it back to 0
  // first.
  int boxWaits = 0;
  ScopedTempDir dir;
};

struct DialogCase {
  const char* name;
  void (*dialog)();
};
const DialogCase BOTH_DIALOGS[] = {{"DOC to RTF", runDocToRtfDialog},
                                   {"RTF to DOC", runRtfToDocDialog}};

TEST_F(ConvertDialogs, CancelLeavesBothNamesNoneAndConvertsNothing) {
  // The third way starts in the second field: two Tabs pass OK and reach the Cancel button, which
  // Enter then presses.
  const std::vector<std::string> cancels[] = {{"{F9}"}, {"{Esc}"}, {"{Tab}", "{Tab}", "{Enter}"}};
  InDirectory in(dir.path());
  writeFile(dir.file("in.doc"), "text");
  writeFile(dir.file("in.rtf"), "{\\rtf1 text}");
  const std::set<std::string> before = filesIn(dir.path());
  for (const DialogCase& d : BOTH_DIALOGS) {
    for (const std::vector<std::string>& cancel : cancels) {
      SCOPED_TRACE(std::string(d.name) + " " + cancel.front());
      std::vector<std::string> steps = {"in.doc", "{Enter}", "out.rtf"};
      steps.insert(steps.end(), cancel.begin(), cancel.end());
      runDialog(d.dialog, steps);
      EXPECT_EQ("NONE", DocFileName);
      EXPECT_EQ("NONE", RtfFileName);
      EXPECT_EQ(before, filesIn(dir.path()));
      // Cancel returns before the screen is cleared and redrawn, so a match shows that closing the
      // window restored what was beneath it.
      EXPECT_EQ(mainScreen, simScreen());
      EXPECT_FALSE(simCursor().visible);
      EXPECT_EQ(0, boxWaits);
    }
  }
}

TEST_F(ConvertDialogs, EmptyFieldsGiveTheInputBox) {
  InDirectory in(dir.path());
  for (const DialogCase& d : BOTH_DIALOGS) {
    SCOPED_TRACE(d.name);
    boxWaits = 0;
    simClearLog();
    // The first Enter moves on from the empty input field, the second accepts the dialog from the
    // output field.
    runDialog(d.dialog, {"{Enter}", "{Enter}"});
    EXPECT_EQ(1, boxWaits);
    EXPECT_TRUE(logged("gfxText 180 90 Unable to open INFILE")) << simLog();
    // An accepted empty field replaces "NONE" with an empty name.
    EXPECT_EQ("", DocFileName);
    EXPECT_EQ("", RtfFileName);
    EXPECT_TRUE(filesIn(dir.path()).empty());
    EXPECT_EQ(mainScreen, simScreen());
  }
}

TEST_F(ConvertDialogs, AFileThatCannotBeOpenedIsNamedWithItsReasonWhereTheBoxAllows) {
  InDirectory in(dir.path());
  writeFile(dir.file("in.doc"), "text");
  std::filesystem::create_directory(dir.file("folder"));
  // A second name for the same file, which a comparison of the names alone would not recognise as
  // the input.
  std::filesystem::create_symlink("in.doc", dir.file("another-name-for.doc"));
  struct Case {
    std::string input;
    std::string output;
    std::string box;  // at most 27 characters
  };
  const Case cases[] = {
      {"gone.doc", "out.rtf", "gone.doc: not found"},
      {"folder", "out.rtf", "folder: a folder"},
      {"a-long-name-for-one.doc", "out.rtf", "INFILE: not found"},  // 34 with the name
      {"in.doc", "no/out.rtf", "no/out.rtf: not found"},
      {"in.doc", "folder", "folder: a folder"},
      {"in.doc", "in.doc", "in.doc is INFILE"},
      {"in.doc", "another-name-for.doc", "INFILE is OUTFILE"},  // 30 with the name
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input + " " + c.output);
    simClearLog();
    runDialog(runDocToRtfDialog, {c.input, "{Enter}", c.output, "{Enter}"});
    EXPECT_TRUE(logged("gfxText 180 90 " + c.box)) << simLog();
  }
  // No refused conversion may leave an output behind, so the set holds just what was created
  // above.
  EXPECT_EQ((std::set<std::string>{"another-name-for.doc", "folder", "in.doc"}),
            filesIn(dir.path()));
}

TEST_F(ConvertDialogs, AnInputOfTheOtherKindIsNamedInTheBoxAndNothingIsWritten) {
  InDirectory in(dir.path());
  writeFile(dir.file("in.doc"), "text");
  writeFile(dir.file("in.rtf"), "{\\rtf1 text}");
  writeFile(dir.file("a-long-name-for-one.doc"), "text");
  struct Case {
    void (*dialog)();
    std::string input;
    std::string box;  // at most 27 characters
  };
  // The message about RTF adds 17 characters to the name: "in.doc" makes 23 and fits, the long
  // name would make 40 and gives way to INFILE.
  const Case cases[] = {
      {runRtfToDocDialog, "in.doc", "in.doc: not an RTF file"},
      {runRtfToDocDialog, "a-long-name-for-one.doc", "INFILE: not an RTF file"},
      {runDocToRtfDialog, "in.rtf", "in.rtf: an RTF file"},
      {runDocToRtfDialog, "-", "-: not found"},  // a name, not standard input
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    simClearLog();
    runDialog(c.dialog, {c.input, "{Enter}", "out", "{Enter}"});
    EXPECT_TRUE(logged("gfxText 180 90 " + c.box)) << simLog();
  }
  EXPECT_FALSE(fileExists(dir.file("out")));
}

TEST_F(ConvertDialogs, AStarWithMoreIsAFileNameNotAPick) {
  ScopedTempDir bin;
  // If this picker ran it would leave a log and set the Memo name to "NONE", so either check below
  // would catch it.
  writeScript(bin.file("pick"), "echo run >> pick.log\nexit 1\n");
  InDirectory in(dir.path(), bin.path());
  for (const char* name : {"*x", " *", "* ", "**"}) {
    SCOPED_TRACE(name);
    runDialog(runDocToRtfDialog, {name, "{Enter}", "out.rtf", "{Enter}"});
    EXPECT_EQ(name, DocFileName);
    EXPECT_TRUE(logged("gfxText 180 90 " + std::string(name) + ": not found")) << simLog();
  }
  EXPECT_FALSE(fileExists(dir.file("pick.log")));
}

TEST_F(ConvertDialogs, AConversionDrawsRunningTwiceAndMatchesBatchMode) {
  struct Case {
    void (*dialog)();
    const char* input;
    std::string inputBytes;
    const char* output;
    const char* batchSwitch;
  };
  const Case cases[] = {
      {runRtfToDocDialog, "in.rtf", "{\\rtf1\\ansi {\\b bold}\\par plain}", "out.doc", "/r"},
      // Text, bold on (FF 04 21 03 FF), text, bold off (FF 04 20 03 FF), CR LF.
      {runDocToRtfDialog, "in.doc",
       "Hi " + hex("FF 04 21 03 FF") + "you" + hex("FF 04 20 03 FF 0D 0A"), "out.rtf", "/d"},
  };
  InDirectory in(dir.path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    writeFile(dir.file(c.input), c.inputBytes);
    simClearLog();
    runDialog(c.dialog, {c.input, "{Enter}", c.output, "{Enter}"});
    int running = 0;
    for (const std::string& line : loggedTexts()) running += line == "gfxText 570 180 RUNNING";
    // The word is drawn by exclusive-or, so the second drawing at the same place erases the first;
    // an odd count would leave it on the screen.
    EXPECT_EQ(2, running);
    EXPECT_EQ(0, boxWaits);
    EXPECT_EQ(mainScreen, simScreen());
    ASSERT_EQ(0, runKalven({c.batchSwitch, c.input, "batch.out"}, dir.path()).exitCode);
    EXPECT_EQ(toHex(readFile(dir.file("batch.out"))), toHex(readFile(dir.file(c.output))));
    // Also shows that no staging or temporary file stays in the directory.
    EXPECT_EQ((std::set<std::string>{c.input, c.output, "batch.out"}), filesIn(dir.path()));
    // Clears the directory so that the next case finds only its own files in the exact comparison
    // above.
    for (const char* f : {c.input, c.output, "batch.out"}) std::filesystem::remove(dir.file(f));
  }
}

TEST_F(ConvertDialogs, SeveralUnknownObjectsWaitAtTheFirstBoxOnly) {
  InDirectory in(dir.path());
  // Three objects of the unknown type 0x50 (marker, length 4, type, back length 3, marker).
  writeFile(dir.file("odd.doc"), "a" + hex("FF 04 50 03 FF") + "b" + hex("FF 04 50 03 FF") +
                                     hex("FF 04 50 03 FF") + "c");
  runDialog(runDocToRtfDialog, {"odd.doc", "{Enter}", "odd.rtf", "{Enter}"});
  // All three boxes are drawn, but only one Enter is ever supplied, and runDialog still finds it
  // pending at the end.
  EXPECT_EQ(1, boxWaits);
  int boxes = 0;
  for (const std::string& line : loggedTexts()) {
    boxes += line == "gfxText 180 90 ERROR : unknown GLED-Object";
  }
  EXPECT_EQ(3, boxes);
  // The word "RUNNING" is gone again although boxes opened between its two drawings.
  EXPECT_EQ(mainScreen, simScreen());
  // The unknown objects are dropped without a trace in the text, and the conversion still keeps
  // its output.
  EXPECT_NE(std::string::npos, readFile(dir.file("odd.rtf")).find("abc"));
}

}  // namespace
