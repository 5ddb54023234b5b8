/*
 * Tests the script parser through a text form of its result, and the player through the same
 * blocking reads a program would make. The player tests depend on the order of reads: one read
 * makes the hook queue a whole script line, later reads use that up, and only a read that finds
 * the queue empty reaches the next line or shot.
 */
#include "sim/platform_sim_script.h"

#include <cstdio>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "testing/test_util.h"

namespace {

class ScriptTest : public testing::Test {
 protected:
  void SetUp() override { simReset(); }
  void TearDown() override { simReset(); }
};

// The keystrokes of a parsed script's input lines, as "command scan:char" items.
std::string describe(const std::vector<ScriptLine>& lines) {
  // Indexed by the value of ScriptCommand, so the order must follow the enum.
  static const char* const NAMES[] = {"key", "type", "press", "release", "shot"};
  std::string text;
  for (const ScriptLine& line : lines) {
    text += std::to_string(line.number) + " " + NAMES[line.command];
    if (line.command == SCRIPT_SHOT) text += " " + line.path;
    for (const SimKey& key : line.keys) {
      // An item takes nine characters and the terminator.
      char item[24];
      std::snprintf(item, sizeof item, " %02X:%02X/%02X", key.scan, key.character, key.make);
      text += item;
    }
    text += "\n";
  }
  return text;
}

TEST_F(ScriptTest, LinesBecomeKeysShotsAndNothingForCommentsAndBlanks) {
  std::vector<ScriptLine> lines;
  std::string error;
  ASSERT_TRUE(
      parseKeyScript("# the typical request\r\n"
                     "\n"
                     "key F3\r\n"
                     "type a \xC3\xA9\n"  // UTF-8 e acute
                     "   key   enter  \n"
                     "press Alt\n"
                     "release Alt\n"
                     "key \xC3\xA9\n"
                     "type  x\n"  // the text starts after one blank
                     "shot out dir/main.png\n"
                     "key #",  // no line end at the end
                     &lines, &error))
      << error;
  // Numbers start at 3 because the comment and the empty line are counted too. The e acute has
  // scan code 00 but make code 12.
  EXPECT_EQ(
      "3 key 3D:00/3D\n"
      "4 type 1E:61/1E 39:20/39 00:82/12\n"
      "5 key 1C:0D/1C\n"
      "6 press 00:00/38\n"
      "7 release 00:00/38\n"
      "8 key 00:82/12\n"
      "9 type 39:20/39 2D:78/2D\n"
      "10 shot out dir/main.png\n"
      "11 key 04:23/04\n",
      describe(lines));
}

TEST_F(ScriptTest, ABadLineIsNamedByItsNumber) {
  struct Case {
    const char* script;
    const char* error;
  };
  // Together the cases reach each error return of parseLine; the case of "Key" shows that command
  // words are matched exactly.
  const Case cases[] = {
      {"key F1\nkey F13\n", "line 2: unknown key name \"F13\""},
      {"# c\nhit F1\n", "line 2: unknown command \"hit\""},
      {"Key F1\n", "line 1: unknown command \"Key\""},
      {"key\n", "line 1: \"key\" needs a key name"},
      {"press   \n", "line 1: \"press\" needs a key name"},
      {"type\n", "line 1: \"type\" needs a text"},
      {"shot\n", "line 1: \"shot\" needs a file name"},
      {"\n\ntype \xE2\x82\xAC\n",
       "line 3: \"\xE2\x82\xAC\" is not UTF-8 text of characters that code page 850 has"},
      {"key \xC3\n", "line 1: \"\xC3\" is not UTF-8 text of characters that code page 850 has"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    std::vector<ScriptLine> lines;
    std::string error;
    EXPECT_FALSE(parseKeyScript(c.script, &lines, &error));
    EXPECT_EQ(c.error, error);
  }
}

TEST_F(ScriptTest, ShotsWaitUntilEveryEarlierLineIsConsumed) {
  ScopedTempDir dir;
  std::vector<ScriptLine> lines;
  std::string error;
  ASSERT_TRUE(parseKeyScript(
      "type ab\nshot " + dir.file("1.png") + "\nshot " + dir.file("2.png") + "\nkey Enter\n",
      &lines, &error));
  // Two different exit codes tell the end of the script from a failed shot.
  runKeyScript(lines, 9, 73);
  gfxSetMode(6);
  // The key word has the scan code in the high byte and the character in the low one: 1E and 61
  // for "a".
  EXPECT_EQ(0x1E61, kbdReadKey());
  gfxMoveTo(0, 0);
  gfxRectangle(1, 9, 9);  // drawn while "b" still waits in the queue
  // The first read queued both letters, so this one is served without the hook and no picture is
  // written yet.
  EXPECT_EQ(0x3062, kbdReadKey());
  EXPECT_FALSE(fileExists(dir.file("1.png")));
  // The next wait finds the queue empty: both shots are taken, then Enter comes.
  EXPECT_EQ(0x1C0D, kbdReadKey());
  EXPECT_TRUE(fileExists(dir.file("1.png")));
  // Both shots fall into one call of the hook with no drawing between them, so the files must be
  // equal byte for byte.
  EXPECT_EQ(readFile(dir.file("1.png")), readFile(dir.file("2.png")));
  // The list is used up here, so the hook returns false and the process exits with 9; the exit
  // happens in a child process, not in the test itself.
  EXPECT_EXIT(keyPending(), testing::ExitedWithCode(9), "");
}

TEST_F(ScriptTest, AShotThatCannotBeWrittenEndsTheRun) {
  std::vector<ScriptLine> lines;
  std::string error;
  ASSERT_TRUE(parseKeyScript("key F1\nshot /nonexistent-dir/x.png\nkey F8\n", &lines, &error));
  runKeyScript(lines, 9, 73);
  EXPECT_EQ(0x3B00, kbdReadKey());
  // The failing shot stands before F8, so the run ends inside this read and F8 is never queued.
  EXPECT_EXIT(kbdReadKey(), testing::ExitedWithCode(73),
              "line 2: cannot write the picture /nonexistent-dir/x.png");
}

}  // namespace
