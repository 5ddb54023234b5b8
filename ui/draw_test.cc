/*
 * Checks the drawing layer against a simulated platform, from the identity check through the
 * setters to saved images. The tests compare up to three things: the simulator's log of service
 * calls with their order, the Drawing record, and the simulated pixels. Set-up calls are logged
 * too, so a test clears the log just before the step whose calls it compares. Exact log comparison
 * also catches a call that is extra, missing or out of order.
 */
#include "ui/draw.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "testing/screen.h"
#include "testing/test_util.h"

namespace {

using DrawTest = ToolkitTest;

std::string drawStateText() {
  // The longest possible line, with five-digit rule and color and both pen values at -32768, is 73
  // characters, so nothing is cut off.
  char line[120];
  std::snprintf(line, sizeof line, "font %04X line %04X rule %u pen %d,%d color %u pattern %s",
                Drawing.fontCode, Drawing.lineStyle, Drawing.rule, Drawing.penX, Drawing.penY,
                Drawing.color, Drawing.fillPattern == nullptr ? "none" : "set");
  return line;
}

TEST_F(DrawTest, CheckPlatformPassesOnlyThePalmtop) {
  simSetIdentity({0x4850, 0x0102, 0});
  checkPlatform();  // returns
  // A version below the maximum passes as well, and the third identity field, which isPalmtop does
  // not read, makes no difference.
  simSetIdentity({0x4850, 0x0100, 0x1234});
  checkPlatform();
  EXPECT_EQ("palmIdentify\npalmIdentify\n", simLog());
}

TEST_F(DrawTest, CheckPlatformElsewhereWritesTheMessageAndEndsWithStatusOne) {
  struct Case {
    uint16_t signature;
    uint16_t version;
  };
  const Case cases[] = {
      {0x4850, 0x0103},  // a later machine
      {0x4850, 0xFFFF},  // the version taken unsigned
      {0x4851, 0x0102},
      {0x0000, 0x0000},  // not answered at all
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.signature << " " << c.version);
    ScopedTempDir dir;
    const std::string out = dir.file("stdout");
    simSetIdentity({c.signature, c.version, 0});
    // The statement runs in a child process, so redirecting handle 1 and exiting do not touch the
    // test run itself. The parent then reads what the child left in the file.
    EXPECT_EXIT(
        {
          const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
          dup2(fd, 1);
          checkPlatform();
        },
        testing::ExitedWithCode(1), "");
    // The message and its terminating zero, 48 bytes straight to handle 1.
    EXPECT_EQ(std::string("This program runs only on the HP100LX palmtop.\n", 48), readFile(out));
  }
}

TEST_F(DrawTest, InitGraphicsClearsTheScreenAndSetsTheDefaults) {
  gfxSetMode(GRAPHICS_MODE);
  // The screen is filled and each default is first given another value, so the checks below fail
  // if initGraphics skips the clearing or one of the setters.
  drawBox(0, 0, 639, 199, RECT_SOLID);
  selectFont(FONT_8X8);
  moveTo(12, 34);
  setFillPattern(SHADOW_PATTERN);
  setRule(RULE_XOR);
  setColor(0);
  setLineStyle(LINE_DOTTED);
  simClearLog();

  initGraphics();
  EXPECT_EQ(GRAPHICS_MODE, simMode());
  EXPECT_EQ(0, countPixels(0, 0, 639, 199, 1));
  EXPECT_EQ("gfxSetMode 6\ngfxSetColor 1\ngfxSetLineStyle 0xFFFF\ngfxSetRule 0\n", simLog());
  // Font, position and pattern stay as they were.
  EXPECT_EQ("font 0808 line FFFF rule 0 pen 12,34 color 1 pattern set", drawStateText());
  // The summary text says only that a pattern is set, so the pointer itself is compared here.
  EXPECT_EQ(SHADOW_PATTERN, Drawing.fillPattern);
}

TEST_F(DrawTest, SetTextModeLeavesTheStateRecord) {
  initGraphics();
  const std::string before = drawStateText();
  // Only the mode changes on the way to text; no setter runs, so the record still describes the
  // last graphics state.
  setTextMode();
  EXPECT_EQ(3, simMode());
  EXPECT_EQ(before, drawStateText());
}

TEST_F(DrawTest, EverySetterRecordsWhatItSends) {
  selectFont(FONT_10X11);
  setRule(RULE_TEXT_CELLS);
  setColor(1);
  // The point lies outside the 640 x 200 screen on purpose: moveTo records and sends coordinates
  // without clipping them, negative ones included.
  moveTo(-5, 300);
  setLineStyle(LINE_DOTTED);
  setFillPattern(SHADOW_PATTERN);
  EXPECT_EQ("font 0A0B line 5555 rule 8 pen -5,300 color 1 pattern set", drawStateText());
  EXPECT_EQ(
      "gfxFindFont 0x0A0B\ngfxSetFont 0x0A0B\ngfxSetRule 8\ngfxSetColor 1\ngfxMoveTo -5 300\n"
      "gfxSetLineStyle 0x5555\ngfxSetFillPattern 55 AA 55 AA 55 AA 55 AA\n",
      simLog());
}

TEST_F(DrawTest, DrawBoxMovesToTheFirstCornerAndDrawTextKeepsTheState) {
  initGraphics();
  simClearLog();
  drawBox(10, 20, 30, 40, RECT_OUTLINE);
  EXPECT_EQ("gfxMoveTo 10 20\ngfxRectangle 0 30 40\n", simLog());
  // The pen is recorded at the first corner, because drawBox goes through moveTo; the opposite
  // corner is only handed to gfxRectangle.
  EXPECT_EQ(10, Drawing.penX);
  EXPECT_EQ(20, Drawing.penY);
  const std::string before = drawStateText();
  drawText(100, 100, "text");
  EXPECT_EQ(before, drawStateText());
}

TEST_F(DrawTest, InvertBoxLeavesTheNormalRuleAndUndoesItself) {
  drawBusyBackground();
  // The rule in force beforehand must not matter, since invertBox sets its own. It is set again
  // before the second inversion because the first one left RULE_NORMAL behind.
  for (uint16_t rule : {RULE_NORMAL, RULE_XOR, RULE_TEXT_CELLS}) {
    SCOPED_TRACE(rule);
    const std::vector<uint8_t> before = simScreen();
    setRule(rule);
    invertBox(100, 50, 300, 120);
    EXPECT_EQ(RULE_NORMAL, Drawing.rule);
    EXPECT_EQ(fullBox(100, 50, 300, 120), changedPixels(before, simScreen()));
    setRule(rule);
    invertBox(100, 50, 300, 120);
    // The second inversion of the same box has to bring back every pixel, whatever the background
    // was.
    EXPECT_EQ(before, simScreen());
  }
  simClearLog();
  invertBox(1, 2, 3, 4);
  EXPECT_EQ("gfxSetRule 3\ngfxMoveTo 1 2\ngfxRectangle 1 3 4\ngfxSetRule 0\n", simLog());
}

TEST_F(DrawTest, ReapplySendsTheWholeStateInItsOrder) {
  initGraphics();
  simClearLog();
  // Never-set font and pattern are not sent.
  reapplyDrawState();
  // The pen goes out as 0 0 although nothing moved it: only the font code and the pattern pointer
  // have a value that means not set.
  EXPECT_EQ("gfxSetRule 0\ngfxSetColor 1\ngfxMoveTo 0 0\ngfxSetLineStyle 0xFFFF\n", simLog());

  selectFont(FONT_8X8);
  setRule(RULE_XOR);
  setColor(0);
  moveTo(7, 9);
  setLineStyle(LINE_DOTTED);
  setFillPattern(SHADOW_PATTERN);
  // What the services hold after a keystroke does not matter: all of it is sent again.
  gfxSetRule(0);
  gfxSetColor(1);
  gfxMoveTo(500, 100);
  simClearLog();
  // The direct gfx calls above bypassed Drawing, which still holds rule 3, color 0 and pen 7,9;
  // those are the values expected in the log.
  reapplyDrawState();
  EXPECT_EQ(
      "gfxFindFont 0x0808\ngfxSetFont 0x0808\ngfxSetRule 3\ngfxSetColor 0\ngfxMoveTo 7 9\n"
      "gfxSetLineStyle 0x5555\ngfxSetFillPattern 55 AA 55 AA 55 AA 55 AA\n",
      simLog());
}

TEST_F(DrawTest, WaitKeyThenReapplyLeavesTheKeystrokePending) {
  initGraphics();
  simClearLog();
  // The key must be queued before the call, because waitKeyThenReapply polls until one is pending.
  // The log then shows a single poll ahead of the state; the second keyPending and the kbdReadKey
  // come from the checks below.
  simPushKey(0x1E, 'a');
  waitKeyThenReapply();
  EXPECT_TRUE(keyPending());
  // The scan code is the high byte and the character the low one: 0x1E and 'a', which is 0x61.
  EXPECT_EQ(0x1E61, kbdReadKey());
  // The state went out after the wait.
  EXPECT_EQ(
      "keyPending 1\ngfxSetRule 0\ngfxSetColor 1\ngfxMoveTo 0 0\ngfxSetLineStyle 0xFFFF\n"
      "keyPending 1\nkbdReadKey 0x1E61\n",
      simLog());
}

TEST_F(DrawTest, SavedImagesComeBackWhereTheyArePut) {
  drawBusyBackground();
  const std::string source = simPicture(13, 7, 61, 40);
  const uint16_t size = imageBufferSize(13, 7, 61, 40);
  // x 13 to 61 is 49 pixels, which need 7 bytes a row, and y 7 to 40 is 34 rows, giving 248 bytes.
  EXPECT_EQ(34 * 7 + 10, size);
  std::vector<uint8_t> buffer(size);
  getImage(13, 7, 61, 40, buffer.data());
  // The target starts at another bit position within its byte than the source, 300 % 8 = 4 against
  // 13 % 8 = 5, so the image must also survive a shift.
  putImage(300, 150, 0, buffer.data());
  EXPECT_EQ(source, simPicture(300, 150, 348, 183));
}

TEST(DrawImageSize, RowsArePaddedToWholeBytesInSixteenBits) {
  struct Case {
    int16_t x1, y1, x2, y2;
    uint16_t size;
  };
  // For the help window the row is (606 - 40 + 8) / 8 = 71 bytes and there are 167 rows, so 71 x
  // 167 + 10 = 11867. The last case computes 128010, and taking off 65536 leaves 62474.
  const Case cases[] = {
      {0, 0, 0, 0, 11},           // one pixel: one byte
      {0, 0, 7, 0, 11},           // eight pixels: still one byte
      {0, 0, 8, 0, 12},           // nine pixels: two
      {5, 3, 12, 3, 11},          // only the width counts, not the alignment
      {0, 0, 639, 199, 16010},    // the whole screen
      {40, 20, 606, 186, 11867},  // the help window with its shadow
      {0, 0, 5119, 199, 62474},   // 200 x 640 + 10 wraps in 16 bits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << "-" << c.x2 << "," << c.y2);
    EXPECT_EQ(c.size, imageBufferSize(c.x1, c.y1, c.x2, c.y2));
  }
}

}  // namespace
