// The desktop picker script shipped as "pick", run with stand-ins for the file choosers.
#include <string>

#include "app/convert_dialogs.h"
#include "app/interactive_fixture.h"

namespace {

const std::string PICK_SCRIPT = std::string(KALVEN_SOURCE_DIR) + "/tools/pick";

struct PickRun {
  int status;
  bool listWritten;
  std::string list;
};

// Runs the script in dir with only chooserDir on the search path.
PickRun runPick(const std::string& dir, const std::string& chooserDir) {
  const RunResult r =
      runProgram("/bin/sh", {"-c", "PATH='" + chooserDir + "' /bin/sh '" + PICK_SCRIPT + "'"}, dir);
  const std::string list = dir + "/" + PICK_LIST_FILE;
  return {r.exitCode, fileExists(list), readFile(list)};
}

TEST(Pick, WritesTheChosenNameAsTheListFilesFirstLine) {
  struct Case {
    const char* chooser;
    std::string answer;  // what the chooser prints; "$PWD" is the current directory
    int status;
    std::string list;
  };
  // The two long names stand on either side of the limit: "/" and 78 letters make 79 characters
  // and pass, while one more makes 80 and must give status 3 and no list.
  const Case cases[] = {
      {"zenity", "$PWD/letter.doc", 0, "letter.doc\r\n"},  // inside: by its relative name
      {"zenity", "$PWD/sub/a b.rtf", 0, "sub/a b.rtf\r\n"},
      {"zenity", "/elsewhere/x.doc", 0, "/elsewhere/x.doc\r\n"},
      {"kdialog", "$PWD/k.rtf", 0, "k.rtf\r\n"},
      {"zenity", "/" + std::string(78, 'd'), 0, "/" + std::string(78, 'd') + "\r\n"},
      {"zenity", "/" + std::string(79, 'd'), 3, ""},  // longer than KALVEN reads
      {"zenity", "", 1, ""},                          // nothing chosen
  };
  for (const Case& c : cases) {
    // The parentheses make a std::string first; without them two char pointers would be added,
    // which does not compile.
    SCOPED_TRACE(c.chooser + (" " + c.answer));
    // New directories for each case, so that no list file or chooser of an earlier case is found.
    ScopedTempDir dir;
    ScopedTempDir choosers;
    // The double quotes let the chooser's shell expand $PWD when it runs, and keep the space in "a
    // b.rtf".
    writeScript(choosers.file(c.chooser), "printf '%s\\n' \"" + c.answer + "\"\n");
    const PickRun r = runPick(dir.path(), choosers.path());
    EXPECT_EQ(c.status, r.status);
    EXPECT_EQ(c.status == 0, r.listWritten);
    EXPECT_EQ(c.list, r.list);
  }
}

TEST(Pick, FailsWhenTheUserCancelsOrNoChooserIsThere) {
  ScopedTempDir dir;
  ScopedTempDir choosers;
  const PickRun none = runPick(dir.path(), choosers.path());
  EXPECT_EQ(2, none.status);
  EXPECT_FALSE(none.listWritten);
  writeScript(choosers.file("zenity"), "echo /tmp/ignored.doc\nexit 1\n");
  const PickRun cancelled = runPick(dir.path(), choosers.path());
  EXPECT_EQ(1, cancelled.status);
  EXPECT_FALSE(cancelled.listWritten);
}

TEST(Pick, ItsAnswerIsWhatTheProgramReads) {
  ScopedTempDir dir;
  ScopedTempDir bin;
  writeScript(bin.file("zenity"), "echo \"$PWD/chosen.rtf\"\n");
  writeScript(bin.file("pick"), "exec /bin/sh '" + PICK_SCRIPT + "'\n");
  InDirectory in(dir.path(), bin.path());
  RtfFileName = "*";
  pickFileName(RtfFileName);
  // The script ends the name with CR LF, so equality also shows that the line end is dropped.
  EXPECT_EQ("chosen.rtf", RtfFileName);
  EXPECT_FALSE(fileExists(dir.file(PICK_LIST_FILE)));
}

}  // namespace
