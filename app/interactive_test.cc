// The interactive program end to end: kalven-headless runs the real application on the
// simulated palmtop, driven by key scripts, in a fresh directory. Screens are compared as the
// headless program's PNG shots, against each other and against pictures drawn in-process by
// the same units.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/boxes.h"
#include "app/interactive_fixture.h"
#include "testing/png.h"

namespace {

std::string headlessBinary() { return KALVEN_HEADLESS; }

// Runs kalven-headless on a script in dir, with pathFront (if any) ahead of the search path.
RunResult runHeadless(const std::string& script, const std::string& dir,
                      const std::string& scriptDir, const std::string& pathFront) {
  const std::string scriptFile = scriptDir + "/keys.txt";
  writeFile(scriptFile, script);
  const char* path = std::getenv("PATH");
  const std::string oldPath = path ? path : "";
  if (!pathFront.empty()) setenv("PATH", (pathFront + ":" + oldPath).c_str(), 1);
  RunResult result = runProgram(headlessBinary(), {scriptFile}, dir);
  setenv("PATH", oldPath.c_str(), 1);
  return result;
}

// Pictures drawn in-process by the shell's own units, written by the same PNG writer as the
// headless shots, so that equal screens give equal files.
class Pictures : public InteractiveTest {
 public:
  void TestBody() override {}
  void drawMain(const std::string& file) {
    SetUp();
    ASSERT_TRUE(simWritePng(file));
  }
  // The picture while a box waits for its key.
  void drawBox(const std::string& file, void (*show)()) {
    SetUp();
    simSetInputHook([file] {
      EXPECT_TRUE(simWritePng(file));
      queueKey("Enter");
      return true;
    });
    show();
    TearDown();
  }
};

class Interactive : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fileExists(headlessBinary())) << headlessBinary();
    writeFile(work.file("in.rtf"), "{\\rtf1\\ansi {\\header Page \\chpgn}{\\b bold}\\par plain}");
    // Text, bold on (FF 04 21 03 FF), text, bold off (FF 04 20 03 FF), CR LF, text.
    writeFile(work.file("in.doc"),
              "Hi " + hex("FF 04 21 03 FF") + "you" + hex("FF 04 20 03 FF 0D 0A") + "end");
    Pictures pictures;
    pictures.drawMain(shots.file("expected-main.png"));
    pictures.drawBox(shots.file("expected-infile.png"), [] { showError("Unable to open INFILE"); });
    pictures.drawBox(shots.file("expected-none.png"), [] { showError("NONE: not found"); });
    pictures.drawBox(shots.file("expected-help.png"), showHelp);
  }

  std::string picture(const std::string& name) const { return readFile(shots.file(name)); }
  bool taken(const std::string& name) const { return fileExists(shots.file(name)); }
  // The same file in batch mode, made in a directory of its own.
  std::string batch(const std::string& batchSwitch, const std::string& input,
                    int status = EXIT_CLEAN) {
    ScopedTempDir other;
    writeFile(other.file(input), readFile(work.file(input)));
    EXPECT_EQ(status, runKalven({batchSwitch, input, "out"}, other.path()).exitCode);
    return readFile(other.file("out"));
  }
  // One script line per entry; the pictures of "shot NAME" go to the shots directory.
  RunResult run(const std::vector<std::string>& lines, const std::string& pathFront = "") {
    std::string script;
    for (const std::string& line : lines) {
      const bool isShot = line.rfind("shot ", 0) == 0;
      script += isShot ? "shot " + shots.file(line.substr(5)) : line;
      script += '\n';
    }
    return runHeadless(script, work.path(), shots.path(), pathFront);
  }

  ScopedTempDir work;   // the program's current directory
  ScopedTempDir shots;  // scripts and pictures, kept out of it
};

using Lines = std::vector<std::string>;

Lines joined(Lines first, const Lines& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

TEST_F(Interactive, TheTypicalRequestConvertsRtfToMemoAsBatchModeDoes) {
  const RunResult r = run({"shot main.png", "key F3", "type in.rtf", "key Enter", "type out.doc",
                           "key Enter", "shot after.png", "key F8"});
  EXPECT_EQ(0, r.exitCode);
  EXPECT_EQ("", r.output);
  EXPECT_EQ(toHex(batch("/r", "in.rtf")), toHex(readFile(work.file("out.doc"))));
  // No staging file is left, and "RUNNING" is gone from the main screen again.
  EXPECT_EQ((std::set<std::string>{"in.doc", "in.rtf", "out.doc"}), filesIn(work.path()));
  EXPECT_EQ(picture("expected-main.png"), picture("main.png"));
  EXPECT_EQ(picture("expected-main.png"), picture("after.png"));
}

TEST_F(Interactive, TheTypicalRequestWithTheShippedPickerNamingTheMemoDocument) {
  // The picker shipped as "pick", with a stand-in for the desktop's file chooser.
  ScopedTempDir bin;
  writeScript(bin.file("pick"),
              "exec /bin/sh '" + std::string(KALVEN_SOURCE_DIR) + "/tools/pick'\n");
  writeScript(bin.file("zenity"), "echo \"$PWD/picked.doc\"\n");
  const RunResult r =
      run({"key F3", "type in.rtf", "key Enter", "type *", "key Enter", "shot after.png", "key F8"},
          bin.path());
  EXPECT_EQ(0, r.exitCode);
  EXPECT_EQ("", r.output);
  EXPECT_EQ(toHex(batch("/r", "in.rtf")), toHex(readFile(work.file("picked.doc"))));
  EXPECT_EQ((std::set<std::string>{"in.doc", "in.rtf", "picked.doc"}), filesIn(work.path()));
  EXPECT_EQ(picture("expected-main.png"), picture("after.png"));
}

TEST_F(Interactive, F2ConvertsMemoToRtfAsBatchModeDoes) {
  const RunResult r = run({"key F2", "type in.doc", "key Enter", "type out.rtf", "key Enter",
                           "shot after.png", "key F8"});
  EXPECT_EQ(0, r.exitCode);
  EXPECT_EQ("", r.output);
  EXPECT_EQ(batch("/d", "in.doc"), readFile(work.file("out.rtf")));
  EXPECT_EQ((std::set<std::string>{"in.doc", "in.rtf", "out.rtf"}), filesIn(work.path()));
  EXPECT_EQ(picture("expected-main.png"), picture("after.png"));
}

TEST_F(Interactive, BothConversionsRunFromTheMenus) {
  struct Case {
    Lines opening;  // the menu key or Alt, then the hot letters or the arrows
    const char* input;
    const char* output;
    const char* batchSwitch;
  };
  const Case cases[] = {
      {{"key Menu", "key C", "key D"}, "in.doc", "menu.rtf", "/d"},
      {{"key Alt", "key c", "key r"}, "in.rtf", "menu.doc", "/r"},
      {{"key Menu", "key Down", "key Down", "key Enter"}, "in.rtf", "arrows.doc", "/r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    const RunResult r =
        run(joined(c.opening, {std::string("type ") + c.input, "key Enter",
                               std::string("type ") + c.output, "key Enter", "key F8"}));
    EXPECT_EQ(0, r.exitCode);
    EXPECT_EQ(batch(c.batchSwitch, c.input), readFile(work.file(c.output)));
  }
}

TEST_F(Interactive, BothFieldsStarPickTwiceReadingAndDeletingTheListFileEachTime) {
  // The picker answers in.doc, then out.rtf, noting each run, and whether a list file was
  // still there when it started.
  ScopedTempDir bin;
  const std::string log = bin.file("pick.log");
  writeScript(bin.file("pick"),
              "if [ -e 'c:\\file.lst' ]; then echo stale >> " + log + "; fi\n" +  //
                  "if [ -e " + log + " ]; then name=out.rtf; else name=in.doc; fi\n" +
                  "echo run >> " + log + "\n" +  //
                  "printf '%s\\r\\n' \"$name\" > 'c:\\file.lst'\n");
  const RunResult r =
      run({"key F2", "type *", "key Enter", "type *", "key Enter", "shot after.png", "key F8"},
          bin.path());
  EXPECT_EQ(0, r.exitCode);
  EXPECT_EQ("", r.output);
  EXPECT_EQ("run\nrun\n", readFile(log));
  EXPECT_EQ(batch("/d", "in.doc"), readFile(work.file("out.rtf")));
  EXPECT_EQ((std::set<std::string>{"in.doc", "in.rtf", "out.rtf"}), filesIn(work.path()));
  EXPECT_EQ(picture("expected-main.png"), picture("after.png"));
}

TEST_F(Interactive, AFailingPickerLeavesTheMemoNameNone) {
  ScopedTempDir bin;
  writeScript(bin.file("pick"), "exit 1\n");
  // RTF to Memo with the Memo name picked: the document goes into a file named NONE.
  RunResult r =
      run({"key F3", "type in.rtf", "key Enter", "type *", "key Enter", "key F8"}, bin.path());
  EXPECT_EQ(0, r.exitCode);
  EXPECT_EQ(batch("/r", "in.rtf"), readFile(work.file("NONE")));
  std::filesystem::remove(work.file("NONE"));
  // Memo to RTF with the input picked: no input, and the box says so.
  r = run({"key F2", "type *", "key Enter", "type out.rtf", "key Enter", "shot box.png",
           "key Enter", "key F8"},
          bin.path());
  EXPECT_EQ(0, r.exitCode);
  EXPECT_EQ(picture("expected-none.png"), picture("box.png"));
  EXPECT_EQ((std::set<std::string>{"in.doc", "in.rtf"}), filesIn(work.path()));
}

TEST_F(Interactive, CancelLeavesBothNamesNoneAndConvertsNothing) {
  const Lines cancels[] = {{"key F9"}, {"key Esc"}, {"key Tab", "key Tab", "key Enter"}};
  for (const Lines& cancel : cancels) {
    SCOPED_TRACE(cancel.front());
    std::filesystem::remove(shots.file("after.png"));
    const RunResult r =
        run(joined(joined({"key F3", "type in.rtf", "key Enter", "type out.doc"}, cancel),
                   {"shot after.png", "key F8"}));
    EXPECT_EQ(0, r.exitCode);
    EXPECT_EQ((std::set<std::string>{"in.doc", "in.rtf"}), filesIn(work.path()));
    // The program went on to the main screen, as it was.
    EXPECT_EQ(picture("expected-main.png"), picture("after.png"));
  }
}

TEST_F(Interactive, EscHeldOverTheDialogsEndEndsTheProgram) {
  const RunResult r =
      run({"key F2", "type in.doc", "press Esc", "release Esc", "shot never.png", "key F8"});
  EXPECT_EQ(0, r.exitCode);
  EXPECT_FALSE(taken("never.png"));
  EXPECT_EQ((std::set<std::string>{"in.doc", "in.rtf"}), filesIn(work.path()));
}

TEST_F(Interactive, EmptyFieldsGiveTheInputBox) {
  for (const char* opening : {"key F2", "key F3"}) {
    SCOPED_TRACE(opening);
    const RunResult r = run({opening, "key Enter", "key Enter", "shot box.png", "key Enter",
                             "shot after.png", "key F8"});
    EXPECT_EQ(0, r.exitCode);
    EXPECT_EQ("", r.output);
    EXPECT_EQ(picture("expected-infile.png"), picture("box.png"));
    EXPECT_EQ(picture("expected-main.png"), picture("after.png"));
    EXPECT_EQ((std::set<std::string>{"in.doc", "in.rtf"}), filesIn(work.path()));
  }
}

TEST_F(Interactive, SeveralUnknownObjectsWaitAtTheFirstBoxOnly) {
  // Three objects of the unknown type 0x50 (marker, length 4, type, back length 3, marker).
  writeFile(work.file("odd.doc"), "a" + hex("FF 04 50 03 FF") + "b" + hex("FF 04 50 03 FF") +
                                      hex("FF 04 50 03 FF") + "c");
  const RunResult r = run({"key F2", "type odd.doc", "key Enter", "type odd.rtf", "key Enter",
                           "shot box.png", "key Enter", "shot after.png", "key F8"});
  EXPECT_EQ(0, r.exitCode);
  EXPECT_EQ("", r.output);
  EXPECT_NE(picture("expected-main.png"), picture("box.png"));
  // One Enter closed all three boxes: the next wait is the main loop's.
  EXPECT_EQ(picture("expected-main.png"), picture("after.png"));
  EXPECT_EQ(batch("/d", "odd.doc", EXIT_BAD_CONTENT), readFile(work.file("odd.rtf")));
}

TEST_F(Interactive, HelpAndAboutRestoreTheScreenExactly) {
  const RunResult r =
      run({"key F1", "shot help.png", "key Enter", "shot after-help.png", "key Menu", "key H",
           "key H", "shot help-menu.png", "key Enter", "shot after-menu.png", "key Alt", "key H",
           "key A", "shot about.png", "key Space", "shot after-about.png", "key F8"});
  EXPECT_EQ(0, r.exitCode);
  EXPECT_EQ(picture("expected-help.png"), picture("help.png"));
  EXPECT_EQ(picture("expected-help.png"), picture("help-menu.png"));
  EXPECT_NE(picture("expected-main.png"), picture("about.png"));
  for (const char* after : {"after-help.png", "after-menu.png", "after-about.png"}) {
    EXPECT_EQ(picture("expected-main.png"), picture(after)) << after;
  }
}

TEST_F(Interactive, F8TheQuitMenuAndEscEndWithStatusZero) {
  const Lines endings[] = {
      {"key F8"},  {"key Menu", "key Q"}, {"key Alt", "key Right", "key Enter", "key Enter"},
      {"key Esc"}, {"key F1", "key Esc"},  // Esc that closes a box is still down for the main
                                           // screen
  };
  for (const Lines& ending : endings) {
    SCOPED_TRACE(ending.back());
    const RunResult r = run(joined(ending, {"shot never.png", "key F1"}));
    EXPECT_EQ(0, r.exitCode);
    EXPECT_EQ("", r.output);
    EXPECT_FALSE(taken("never.png"));
  }
}

TEST_F(Interactive, TheKeyThatClosesABoxIsTheNextEvent) {
  // F2 in the help window opens the dialog, just as F2 on the main screen does.
  RunResult r = run({"key F2", "shot dialog.png", "key Esc", "key F8"});
  EXPECT_EQ(0, r.exitCode);
  r = run({"key F1", "key F2", "shot dialog-from-help.png", "key Esc", "key F8"});
  EXPECT_EQ(0, r.exitCode);
  EXPECT_EQ(picture("dialog.png"), picture("dialog-from-help.png"));
  // F1 in the help window opens it again; F8 in the About box ends the program.
  r = run({"key F1", "key F1", "shot help.png", "key Enter", "key F8"});
  EXPECT_EQ(0, r.exitCode);
  EXPECT_EQ(picture("expected-help.png"), picture("help.png"));
  r = run({"key Menu", "key H", "key A", "key F8", "shot never.png", "key F1"});
  EXPECT_EQ(0, r.exitCode);
  EXPECT_FALSE(taken("never.png"));
}

TEST_F(Interactive, OnlyTheReadersMessageReachesTheConsole) {
  // A group closed that was never opened: the reader reports it and the conversion goes on.
  writeFile(work.file("bad.rtf"), "{\\rtf1 text}}");
  const RunResult r =
      run({"key F3", "type bad.rtf", "key Enter", "type bad.doc", "key Enter", "key F8"});
  EXPECT_EQ(0, r.exitCode);
  EXPECT_EQ(batch("/r", "bad.rtf", EXIT_BAD_CONTENT), readFile(work.file("bad.doc")));
  const std::string batchOutput = runKalven({"/r", "bad.rtf", "x.doc"}, work.path()).output;
  const size_t message = batchOutput.find("error ");
  ASSERT_NE(std::string::npos, message) << batchOutput;
  EXPECT_EQ(batchOutput.substr(message, batchOutput.find('\n', message) + 1 - message), r.output);
}

TEST_F(Interactive, TheHeadlessProgramEndsWithItsOwnStatusWhenTheScriptIsUsedUp) {
  EXPECT_EQ(9, run({"key F2", "type in.doc"}).exitCode);
}

TEST(ReadmePictures, AreWhatTheProgramShows) {
  // docs/pictures.keys takes them; run again, it must give the committed pictures byte for byte.
  const std::string docs = std::string(KALVEN_SOURCE_DIR) + "/docs";
  ScopedTempDir dir;
  writeFile(dir.file("pictures.keys"), readFile(docs + "/pictures.keys"));
  ASSERT_EQ(0, runProgram(headlessBinary(), {"pictures.keys"}, dir.path()).exitCode);
  std::set<std::string> committed;
  for (const auto& entry : std::filesystem::directory_iterator(docs)) {
    if (entry.path().extension() == ".png") committed.insert(entry.path().filename().string());
  }
  std::set<std::string> taken = filesIn(dir.path());
  taken.erase("pictures.keys");
  EXPECT_EQ(committed, taken);
  for (const std::string& name : committed) {
    const GreyPicture shown = readPng(dir.file(name));
    ASSERT_FALSE(shown.empty()) << name;
    EXPECT_TRUE(readPng(docs + "/" + name) == shown) << name << " is out of date";
  }
}

}  // namespace
