/*
 * Checks the menu-code dispatch and the main loop on the simulated platform, and the places of the
 * key bar's labels. Commands that open a box go through runAndLog, which supplies the key that
 * closes it and returns the drawing log; the tests then look at that log, at the restored screen
 * or at the next event. Whatever ends the program runs inside EXPECT_EXIT.
 */
#include "app/shell.h"

#include <cstdio>
#include <string>

#include "app/boxes.h"
#include "app/interactive_fixture.h"

namespace {

using Shell = InteractiveTest;

TEST_F(Shell, KeyLabelsStandOverTheirKeys) {
  // Character k of a label string covers x 39 + 8k to 46 + 8k; key box n starts at x(n).
  struct Label {
    const char* labels;
    const char* word;
    int keyLeft;  // left edge of the key box it must lie in
  };
  const Label cases[] = {
      {MAIN_KEY_LABELS, "Help", 31},      {MAIN_KEY_LABELS, "KALVEN", 91},
      {MAIN_KEY_LABELS, "VENKAL", 151},   {MAIN_KEY_LABELS, "Quit", 455},
      {DIALOG_KEY_LABELS, "Cancel", 519}, {DIALOG_KEY_LABELS, "OK", 579},
  };
  for (const Label& c : cases) {
    SCOPED_TRACE(c.word);
    const std::string labels = c.labels;
    const size_t column = labels.find(c.word);
    ASSERT_NE(std::string::npos, column);
    // "Help" stands at column 1, so it covers x 39 + 8 = 47 to 47 + 32 - 1 = 78, inside its key
    // box from 31 to 88.
    const int first = 39 + 8 * static_cast<int>(column);
    const int last = first + 8 * static_cast<int>(std::string(c.word).size()) - 1;
    EXPECT_GE(first, c.keyLeft);
    EXPECT_LE(last, c.keyLeft + 57);
  }
}

TEST_F(Shell, QuitFromTheMenuAndF8EndWithStatusZero) {
  // EXPECT_EXIT runs the call in a child process, so quitting there leaves this one alive to try
  // the second code.
  EXPECT_EXIT(dispatchMenuCode(0x21), testing::ExitedWithCode(0), "");
  EXPECT_EXIT(dispatchMenuCode(0x142), testing::ExitedWithCode(0), "");
}

TEST_F(Shell, CodesWithoutACommandDoNothing) {
  const MenuCode codes[] = {0x13E, 0x13F, 0x140, 0x141, 0x143, 0x144,  // F4-F7, F9, F10
                            0x11E, 0x102, 0x11C, 0x101,                // A, 1, Enter, Esc
                            0x13,  0x22,  0x33,  0x41,  0x100};        // no such items
  queueKey("F1");
  for (MenuCode code : codes) {
    SCOPED_TRACE(code);
    dispatchMenuCode(code);
    EXPECT_EQ("", simLog());
    EXPECT_EQ(1u, simQueuedEvents());  // nothing read the key
  }
  EXPECT_EQ(mainScreen, simScreen());
}

// What a command drew, closed by the given key.
std::string runAndLog(MenuCode code, const std::string& closingKey) {
  simClearLog();
  // The hook holds its own copy of closingKey. It is taken out once the command returns, so that
  // it queues no keys for what the test does next.
  simSetInputHook([closingKey] {
    queueKey(closingKey);
    return true;
  });
  dispatchMenuCode(code);
  simSetInputHook(nullptr);
  return simLog();
}

TEST_F(Shell, HelpFromTheMenuAndFromF1IsTheSameWindow) {
  const std::string fromKey = runAndLog(0x13B, "Enter");
  ASSERT_TRUE(keyPending());
  // The closing Enter is still queued after the window has gone; it is removed so that the second
  // run does not start with it.
  static_cast<void>(kbdReadKey());
  const std::string fromMenu = runAndLog(0x31, "Enter");
  EXPECT_NE(std::string::npos, fromKey.find("On-Line Help."));
  EXPECT_EQ(fromKey, fromMenu);
  EXPECT_EQ(mainScreen, simScreen());
}

TEST_F(Shell, AboutComesFromTheHelpMenu) {
  const std::string log = runAndLog(0x32, "Enter");
  EXPECT_NE(std::string::npos, log.find("About program"));
  EXPECT_EQ(mainScreen, simScreen());
}

TEST_F(Shell, EachDialogCodeOpensItsDirection) {
  struct Case {
    MenuCode code;
    const char* firstLabel;
    const char* secondLabel;
  };
  const Case cases[] = {
      {0x11, "MEMO-File .DOC :", "RTF-File  .RTF :"},
      {0x13C, "MEMO-File .DOC :", "RTF-File  .RTF :"},
      {0x12, "RTF-File  .RTF :", "MEMO-File .DOC :"},
      {0x13D, "RTF-File  .RTF :", "MEMO-File .DOC :"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // Neither name is NONE beforehand, so finding NONE afterwards shows that the command set both.
    DocFileName = "before";
    RtfFileName = "before";
    const std::string log = runAndLog(c.code, "Esc");
    EXPECT_NE(std::string::npos, log.find(std::string("gfxText 40 85 ") + c.firstLabel)) << log;
    EXPECT_NE(std::string::npos, log.find(std::string("gfxText 40 110 ") + c.secondLabel));
    EXPECT_EQ("NONE", DocFileName);
    EXPECT_EQ("NONE", RtfFileName);
    EXPECT_EQ(mainScreen, simScreen());
  }
}

TEST_F(Shell, TheKeyThatClosesABoxIsTheNextEvent) {
  struct Case {
    MenuCode command;
    const char* key;
    MenuCode next;
  };
  const Case cases[] = {
      {0x13B, "F1", 0x13B},  // F1 in the help window opens it again
      {0x31, "F8", 0x142},   // F8 there ends the program next
      {0x32, "F3", 0x13D},   // F3 in the About box opens the RTF dialog next
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    static_cast<void>(runAndLog(c.command, c.key));
    // F8 pressed in the help window, for one, must come back here as 0x142 and not be used up by
    // the window.
    EXPECT_EQ(c.next, nextEvent(MENU_TITLE_COUNT));
  }
}

TEST_F(Shell, TheInteractiveStartDrawsTheMainScreenAndF8Quits) {
  const std::vector<uint8_t> expected = mainScreen;
  simReset();
  EXPECT_EXIT(
      {
        simSetInputHook([&] {
          // The line on stderr carries the result out of the child process: EXPECT_EXIT looks for
          // it, so a wrong screen fails the test even though F8 still exits with 0.
          if (simScreen() == expected && simService61Calls() == std::vector<uint8_t>{0x20}) {
            std::fputs("main screen shown\n", stderr);
          }
          queueKey("F8");
          return true;
        });
        runInteractive();
      },
      testing::ExitedWithCode(0), "main screen shown");
}

}  // namespace
