/*
 * Pins down the simulated palmtop by its visible effects: pixels after drawing calls, the log of
 * calls, key words and port codes after input, and the PNG that is written. Most drawing tests
 * draw a small figure and compare it with a text picture or a count of pixels worked out by hand.
 * The keyboard tests depend on the exact order of calls, because queued events reach the buffer
 * and the port only when the program waits, and because reads and drawing decide when a key is let
 * go. The code page tables are checked at the end.
 */
#include "sim/platform_sim.h"

#include <png.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "sim/platform_sim_cp850.h"
#include "testing/test_util.h"

namespace {

// simReset leaves mode 3, so the fixture switches to mode 6 for an empty graphics screen. Tests
// call gfxSetMode(6) again midway to clear it.
class SimTest : public testing::Test {
 protected:
  void SetUp() override {
    simReset();
    gfxSetMode(6);
  }
  void TearDown() override { simReset(); }
};

// As the tests below use it, kind 0 is an outline, 1 a solid fill and 2 a fill with the current
// pattern. The position stays at (x1, y1) afterwards.
void box(uint8_t kind, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  gfxMoveTo(x1, y1);
  gfxRectangle(kind, x2, y2);
}

// Both corners are included, so (3,2) to (12,8) covers 10 by 7 pixels. Adding up works because a
// pixel reads as 0 or 1.
int countOnes(int x1, int y1, int x2, int y2) {
  int n = 0;
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x) n += simPixel(x, y);
  }
  return n;
}

int countAllOnes() { return countOnes(0, 0, 639, 199); }

// A screen with something everywhere: diagonal stripes of varying width.
void drawStripes() {
  // Without this the log would get a line for each of the many thousand pixels plotted.
  simSetLogging(false);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 640; ++x) {
      // For example, (4,1) is set since 4 + 3 = 7 leaves 0, and (3,0) is not. The columns at
      // multiples of 13 break the period of 7, so a copy that lands shifted is unlikely to look
      // right.
      if ((x + 3 * y) % 7 < 3 || x % 13 == 0)
        gfxPlot(static_cast<int16_t>(x), static_cast<int16_t>(y));
    }
  }
  simSetLogging(true);
}

TEST_F(SimTest, ModeSixClearsAndModeThreeKeepsTheScreen) {
  // Undoes the mode 6 of the fixture, to see the mode a reset leaves.
  simReset();
  EXPECT_EQ(3, simMode());
  gfxSetMode(6);
  box(1, 10, 10, 20, 20);
  gfxSetMode(3);
  EXPECT_EQ(3, simMode());
  // 11 by 11 pixels, as both corners belong to the box.
  EXPECT_EQ(121, countAllOnes());
  gfxSetMode(6);
  EXPECT_EQ(6, simMode());
  EXPECT_EQ(0, countAllOnes());
}

TEST_F(SimTest, RectanglesRunFromThePositionToEitherCornerAndKeepThePosition) {
  box(1, 12, 8, 3, 2);  // corners given bottom-right first
  EXPECT_EQ(10 * 7, countAllOnes());
  EXPECT_EQ(10 * 7, countOnes(3, 2, 12, 8));
  gfxSetMode(6);
  box(0, 2, 1, 7, 4);
  EXPECT_EQ(
      "..........\n"
      "..######..\n"
      "..#....#..\n"
      "..#....#..\n"
      "..######..\n"
      "..........\n",
      simPicture(0, 0, 9, 5));
  // Lines and rectangles start from the point last moved to.
  gfxRectangle(1, 3, 2);
  // Pixel (3,2) was 0 inside the outline; the rectangle from the kept position (2,1) sets it.
  EXPECT_EQ(1, simPixel(3, 2));
  EXPECT_EQ(0, simPixel(8, 2));
  // A one-pixel rectangle is one pixel, drawn once (also under exclusive-or).
  gfxSetMode(6);
  // Under exclusive-or a pixel drawn twice would vanish again, so the counts show that corners and
  // flat outlines are not traced over themselves. The second box adds its 5 pixels to the 1.
  gfxSetRule(3);
  box(0, 5, 5, 5, 5);
  EXPECT_EQ(1, countAllOnes());
  box(0, 5, 7, 9, 7);
  EXPECT_EQ(6, countAllOnes());
}

TEST_F(SimTest, DottedOutlineFollowsThePatternAroundTheEdges) {
  // 0x5555 starts with a clear bit, so of the 20 pixels around the 8 by 4 outline the first,
  // (1,1), stays 0 and every second one is set. The pattern runs on around the corners: (8,1) is
  // the eighth pixel and set, (8,2) the ninth and clear.
  gfxSetLineStyle(0x5555);
  box(0, 1, 1, 8, 4);
  // Traced clockwise from the top-left corner; bit 15 (clear) comes first.
  EXPECT_EQ(
      "..........\n"
      "..#.#.#.#.\n"
      ".#........\n"
      "........#.\n"
      ".#.#.#.#..\n"
      "..........\n",
      simPicture(0, 0, 9, 5));
}

TEST_F(SimTest, ExclusiveOrUndoesItselfAndColourZeroLeavesTheScreen) {
  drawStripes();
  const std::vector<uint8_t> before = simScreen();
  gfxSetRule(3);
  box(1, 100, 50, 300, 120);
  int changed = 0;
  const std::vector<uint8_t> inverted = simScreen();
  for (size_t i = 0; i < before.size(); ++i) changed += before[i] != inverted[i];
  // Columns 100 to 300 and rows 50 to 120, both ends included.
  EXPECT_EQ(201 * 71, changed);
  // The same area with its corners swapped must hit the same pixels, or the stripes would not come
  // back.
  box(1, 300, 120, 100, 50);
  EXPECT_EQ(before, simScreen());
  gfxSetColor(0);
  box(1, 0, 0, 639, 199);
  EXPECT_EQ(before, simScreen());
  // Replace in colour 0 clears.
  gfxSetRule(0);
  box(1, 0, 0, 639, 199);
  EXPECT_EQ(0, countAllOnes());
}

TEST_F(SimTest, CheckerboardPatternIsAlignedToTheScreenAndLeavesClearBitsAlone) {
  const uint8_t checker[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
  gfxSetFillPattern(checker);
  // The box starts at (1,1) but the pattern does not: row 1 takes checker[1], 0xAA, whose top bit
  // belongs to x = 0, so the even columns are set.
  box(2, 1, 1, 10, 4);
  EXPECT_EQ(
      "............\n"
      "..#.#.#.#.#.\n"
      ".#.#.#.#.#..\n"
      "..#.#.#.#.#.\n"
      ".#.#.#.#.#..\n"
      "............\n",
      simPicture(0, 0, 11, 5));
  // Over colour 1 the clear bits stay 1; in colour 0 the set bits clear.
  gfxSetMode(6);
  box(1, 0, 0, 15, 1);
  gfxSetColor(0);
  box(2, 0, 0, 15, 1);
  // Row 0 has the pattern 0x55, whose set bits are the odd columns; these are cleared and the even
  // ones keep their 1.
  EXPECT_EQ("#.#.#.#.#.#.#.#.\n.#.#.#.#.#.#.#.#\n", simPicture(0, 0, 15, 1));
}

TEST_F(SimTest, LinesUseBresenhamTheStyleAndTheRule) {
  gfxMoveTo(0, 0);
  gfxLine(7, 3);
  EXPECT_EQ(
      "##......\n"
      "..##....\n"
      "....##..\n"
      "......##\n",
      simPicture(0, 0, 7, 3));
  gfxSetMode(6);
  gfxSetLineStyle(0xF0F0);
  gfxMoveTo(19, 0);
  // The style is counted from the start of the line, so bit 15 falls on x = 19. After 16 pixels it
  // starts over, which gives the last four pixels, x = 3 to 0, the leading F again.
  gfxLine(0, 0);  // drawn from the current position, right to left
  EXPECT_EQ("####....####....####\n", simPicture(0, 0, 19, 0));
  gfxSetLineStyle(0xFFFF);
  gfxSetRule(3);
  gfxMoveTo(0, 0);
  // A solid line under exclusive-or inverts the 20 pixels, so the dashes and gaps trade places.
  gfxLine(19, 0);
  EXPECT_EQ("....####....####....\n", simPicture(0, 0, 19, 0));
  gfxPlot(0, 0);
  gfxSetColor(0);
  gfxPlot(1, 0);  // exclusive-or in colour 0 changes nothing
  EXPECT_EQ("#...\n", simPicture(0, 0, 3, 0));
}

TEST_F(SimTest, DrawingOffTheScreenIsClipped) {
  box(1, -50, -50, 2, 1);
  // Columns 0 to 2 and rows 0 to 1 are what is left of the box.
  EXPECT_EQ(6, countAllOnes());
  gfxSetMode(6);
  // The sides are 65536 pixels long, more than 16 bits can count, so this also covers extents that
  // overflow the coordinate type.
  box(0, -32768, -32768, 32767, 32767);  // every edge off the screen
  EXPECT_EQ(0, countAllOnes());
  box(1, 630, 195, 32767, 32767);
  EXPECT_EQ(10 * 5, countAllOnes());
  gfxSetMode(6);
  gfxMoveTo(-1000, 100);
  gfxLine(1000, 100);
  EXPECT_EQ(640, countAllOnes());
  // With the screen stored as y * 640 + x, an unchecked plot at (640,0) would land on (0,1). The
  // count below would then be 641.
  gfxPlot(640, 0);
  gfxPlot(-1, 0);
  gfxPlot(0, 200);
  EXPECT_EQ(640, countAllOnes());
  // Reading off the screen gives 0, even right beside a row that is all 1.
  EXPECT_EQ(0, simPixel(-1, 100));
  EXPECT_EQ(0, simPixel(640, 100));
}

TEST_F(SimTest, TextPaintsGlyphPixelsUnderRulesZeroAndThreeAndWholeCellsUnderEight) {
  gfxSetFont(gfxFindFont(0x0808));
  gfxText(0, 0, "A");
  const std::string glyphA = simPicture(0, 0, 7, 7);
  EXPECT_EQ(
      "..###...\n"
      ".##.##..\n"
      "##...##.\n"
      "#######.\n"
      "##...##.\n"
      "##...##.\n"
      "##...##.\n"
      "........\n",
      glyphA);
  // Rule 0 on a solid block: the background stays 1.
  box(1, 100, 0, 107, 7);
  gfxText(100, 0, "A");
  // The glyph is drawn in 1 on 1, so all 64 pixels stay set only if the rest of the cell is left
  // alone.
  EXPECT_EQ(64, countOnes(100, 0, 107, 7));
  // Rule 3 inverts exactly the glyph pixels.
  gfxSetRule(3);
  gfxText(100, 0, "A");
  // Counted from the "A" at the left edge, which is still the one drawn under rule 0. The rule 3
  // drawing takes exactly this many out of the block, and the second one puts them back.
  const int glyphPixels = countOnes(0, 0, 7, 7);
  EXPECT_EQ(64 - glyphPixels, countOnes(100, 0, 107, 7));
  gfxText(100, 0, "A");
  EXPECT_EQ(64, countOnes(100, 0, 107, 7));
  // Rule 8: a blank erases what is under it; in colour 0 the cell turns to colour 1.
  gfxSetRule(8);
  gfxText(0, 0, " ");
  EXPECT_EQ(0, countOnes(0, 0, 7, 7));
  gfxText(100, 0, "A");
  // The block was solid, so matching the plain glyph proves that the rest of the cell was cleared.
  EXPECT_EQ(glyphA, simPicture(100, 0, 107, 7));
  gfxSetColor(0);
  gfxText(200, 0, "A");
  // In colour 0 the cell is the negative of the glyph: glyph pixels 0, the others 1.
  EXPECT_EQ(64 - glyphPixels, countOnes(200, 0, 207, 7));
}

TEST_F(SimTest, BothFontsAdvanceByTheirCellAndShowAccentedLetters) {
  gfxSetRule(8);
  gfxSetFont(gfxFindFont(0x0808));
  gfxText(0, 0, "\x82\x82");  // e acute, code page 850
  const std::string eAcute8 = simPicture(0, 0, 7, 7);
  EXPECT_EQ(
      "....##..\n"
      "...##...\n"
      ".#####..\n"
      "##...##.\n"
      "#######.\n"
      "##......\n"
      ".#####..\n"
      "........\n",
      eAcute8);
  EXPECT_EQ(eAcute8, simPicture(8, 0, 15, 7));
  gfxText(0, 0, "e");
  // Rule 8 replaces the whole cell, so the plain "e" is compared without traces of the accented
  // one.
  EXPECT_NE(eAcute8, simPicture(0, 0, 7, 7));

  gfxSetMode(6);
  // The number of a font gives its cell, here 0x0A by 0x0B, 10 wide and 11 high.
  gfxSetFont(gfxFindFont(0x0A0B));
  gfxText(0, 20, "\x82\x82");
  // The 10x11 cell holds the same face one pixel in from its top-left corner.
  std::string expected = "..........\n";
  // A row of the picture is 8 characters and a line end, hence the step of 9. One empty row above,
  // eight of the glyph and two empty ones below make up the 11.
  for (size_t at = 0; at < eAcute8.size(); at += 9) expected += "." + eAcute8.substr(at, 8) + ".\n";
  expected += "..........\n..........\n";
  EXPECT_EQ(expected, simPicture(0, 20, 9, 30));
  EXPECT_EQ(expected, simPicture(10, 20, 19, 30));
  EXPECT_EQ(0, countOnes(20, 20, 639, 30));

  // Every character from 0x21 has a glyph, and a code page 850 one: 0x9B is o with a stroke.
  gfxSetMode(6);
  gfxSetFont(gfxFindFont(0x0808));
  for (int c = 0x21; c <= 0xFF; ++c) {
    if (c == 0xFF) continue;  // the no-break space is blank
    const char text[2] = {static_cast<char>(c), 0};
    gfxSetMode(6);
    gfxText(0, 0, text);
    EXPECT_GT(countOnes(0, 0, 7, 7), 0) << std::hex << c;
  }
}

TEST_F(SimTest, TextPastTheRightEdgeIsClippedAndAUnknownFontIsRefused) {
  gfxSetRule(8);
  gfxSetFont(gfxFindFont(0x0808));
  // The first cell ends at 632 + 7 = 639, the last column.
  gfxText(632, 0, "\xDB\xDB\xDB");  // full blocks: only the first cell fits
  EXPECT_EQ(64, countAllOnes());
  gfxText(-4, 10, "\xDB\xDB");  // half of the first cell is off the left edge
  // 64 from the first text, 32 from columns 0 to 3 of the cut cell, and 64 from the whole cell
  // after it.
  EXPECT_EQ(64 + 32 + 64, countAllOnes());
  EXPECT_EQ(0u, gfxFindFont(0x0910));
  // gfxFindFont answers 0 for an unknown font, so passing that on must not change the font; the
  // two 8 by 8 cells below add up to 128.
  gfxSetFont(0);  // keeps FONT_8X8
  gfxSetMode(6);
  gfxText(0, 0, "\xDB\xDB");
  EXPECT_EQ(128, countAllOnes());
  EXPECT_EQ(0, countOnes(16, 0, 639, 199));
}

TEST_F(SimTest, SavedImagesFitTheirBufferExactlyAndComeBackPixelForPixel) {
  drawStripes();
  struct Case {
    int16_t x1, y1, x2, y2;
  };
  const Case cases[] = {
      {0, 0, 0, 0},    {5, 5, 12, 5},      {5, 5, 13, 6},        {3, 7, 19, 30},
      {0, 9, 639, 34}, {0, 0, 639, 199},   {600, 190, 645, 205},  // partly off the screen
      {-7, -3, 9, 4},  {630, 10, 700, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << "-" << c.x2 << "," << c.y2);
    // Rows times the bytes of a row rounded up, and 10 bytes more. For (5,5) to (13,6) that is 2
    // rows of 2 bytes, 14 in all; the full screen needs 16010, which still fits 16 bits.
    const uint16_t size = static_cast<uint16_t>((c.y2 - c.y1 + 1) * ((c.x2 - c.x1 + 8) / 8) + 10);
    // Exactly the size the toolkit allocates: the sanitizer build sees any write past it.
    std::unique_ptr<uint8_t[]> image(new uint8_t[size]);
    const std::vector<uint8_t> before = simScreen();
    gfxGetImage(c.x1, c.y1, c.x2, c.y2, image.get());
    EXPECT_EQ(before, simScreen());
    // Blanks the screen by drawing, so each 1 seen afterwards comes from the image. Colour 1 is
    // set again before the image is put back.
    gfxSetColor(0);
    gfxSetRule(0);
    box(1, 0, 0, 639, 199);
    gfxSetColor(1);
    gfxPutImage(0, c.x1, c.y1, image.get());
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 640; ++x) {
        // Outside the rectangle the screen must stay 0, which catches padding bits of the last
        // byte in a row being painted.
        const bool inside = x >= c.x1 && x <= c.x2 && y >= c.y1 && y <= c.y2;
        ASSERT_EQ(inside ? before[y * 640 + x] : 0, simPixel(x, y)) << x << "," << y;
      }
    }
    // Put elsewhere, the copy lands shifted and clipped.
    gfxSetMode(6);
    gfxPutImage(0, static_cast<int16_t>(c.x1 + 3), static_cast<int16_t>(c.y1 + 2), image.get());
    for (int y = c.y1; y <= c.y2; ++y) {
      for (int x = c.x1; x <= c.x2; ++x) {
        // Compares only pixels that were on the screen when saved and still are after the shift.
        // For (630,10) to (700,12) these are the columns 630 to 636.
        if (x < 0 || y < 0 || x + 3 > 639 || y + 2 > 199 || x > 639 || y > 199) continue;
        ASSERT_EQ(before[y * 640 + x], simPixel(x + 3, y + 2)) << x << "," << y;
      }
    }
    // The next case needs the stripes again; the mode change first removes what the shifted copy
    // left.
    gfxSetMode(6);
    drawStripes();
  }
}

TEST_F(SimTest, PutImageRestoresAWindowsBackground) {
  drawStripes();
  const std::string under = simPicture(100, 40, 300, 120);
  // 81 rows of 26 bytes and the 10 extra, 2116 bytes.
  std::vector<uint8_t> image((120 - 40 + 1) * ((300 - 100 + 8) / 8) + 10);
  gfxGetImage(100, 40, 300, 120, image.data());
  gfxSetColor(0);
  // The fill, the frame and the text all stay inside the saved rectangle, so putting the image
  // back must undo every one of them.
  box(1, 100, 40, 300, 120);
  gfxSetColor(1);
  box(0, 100, 40, 294, 116);
  gfxSetFont(gfxFindFont(0x0A0B));
  gfxText(120, 60, "Files to Convert");
  gfxPutImage(0, 100, 40, image.data());
  EXPECT_EQ(under, simPicture(100, 40, 300, 120));
}

TEST_F(SimTest, CursorIsKeptApartFromTheScreenAndShownInverted) {
  EXPECT_FALSE(simCursor().visible);
  CursorShape shape{};
  for (int i = 0; i < 32; ++i) {
    // Bits 11 to 7 of 0x0F80 are set. With bit 15 at the cursor's x these are the columns 4 to 8
    // to its right, 213 to 217 for x = 209.
    shape.andMask[i] = i < 11 ? 0x0F80 : 0xFFFF;
    shape.xorMask[i] = i < 11 ? 0xF07F : 0x0000;
  }
  cursorSetShape(shape);
  cursorConfigure(9);
  cursorOn();
  cursorMove(209, 85);
  EXPECT_FALSE(simCursor().visible);  // on, but not shown yet
  cursorShow();
  const SimCursor cursor = simCursor();
  EXPECT_TRUE(cursor.visible);
  EXPECT_EQ(209, cursor.x);
  EXPECT_EQ(85, cursor.y);
  // The cursor is visible, yet the screen itself is still empty; only simDisplay combines the two.
  EXPECT_EQ(0, countAllOnes());
  // A block of 5 by 11 pixels, 4 pixels right of the cursor's x.
  const std::vector<uint8_t> display = simDisplay();
  int shown = 0;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 640; ++x) {
      const bool inBlock = x >= 213 && x <= 217 && y >= 85 && y <= 95;
      shown += display[y * 640 + x];
      if (inBlock) {
        EXPECT_EQ(1, display[y * 640 + x]) << x << "," << y;
      }
    }
  }
  // 5 by 11 pixels. The sum runs over the whole display, so a stray pixel outside the block would
  // show up here.
  EXPECT_EQ(55, shown);
  cursorOff();
  EXPECT_FALSE(simCursor().visible);
  EXPECT_EQ(simScreen(), simDisplay());
}

TEST_F(SimTest, PalmtopServicesAnswerAsThePalmtopAndAreRecorded) {
  PalmIdentity id = palmIdentify();
  EXPECT_EQ(0x4850, id.signature);
  EXPECT_EQ(0x0102, id.version);
  // Replaces the answer of palmIdentify until the next simReset, which also empties the list of
  // recorded service calls.
  simSetIdentity({0x1234, 0x0001, 0x0002});
  id = palmIdentify();
  EXPECT_EQ(0x1234, id.signature);
  EXPECT_EQ(0x0002, id.reserved);
  palmService61(0x20);
  palmService61(0x60);
  EXPECT_EQ((std::vector<uint8_t>{0x20, 0x60}), simService61Calls());
  simReset();
  EXPECT_EQ(0x4850, palmIdentify().signature);
  EXPECT_TRUE(simService61Calls().empty());
}

TEST_F(SimTest, LogHasOneLinePerCall) {
  // Drops the calls made by the fixture, so that the log starts with this test.
  simClearLog();
  const uint8_t pattern[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
  gfxSetFillPattern(pattern);
  gfxSetLineStyle(0x5555);
  // The inner call runs first, so gfxFindFont comes before gfxSetFont in the log.
  gfxSetFont(gfxFindFont(0x0A0B));
  gfxMoveTo(-5, 300);
  gfxRectangle(1, 639, 9);
  gfxText(39, 191, "Help");
  // Two rows of one byte and the 10 bytes that come with each image.
  uint8_t image[12];
  gfxGetImage(0, 0, 7, 1, image);
  gfxPutImage(0, 1, 2, image);
  cursorMove(209, 85);
  palmService61(0x20);
  simPushKey(0x3D, 0);
  EXPECT_TRUE(keyPending());
  EXPECT_EQ(0x3D00, kbdReadKey());
  EXPECT_EQ(0x3D, readKeyboardPort());
  // Drawing calls are logged with their arguments, even those off the screen, and the input calls
  // with what they returned. Queueing a key with simPushKey leaves no line.
  EXPECT_EQ(
      "gfxSetFillPattern 55 AA 55 AA 55 AA 55 AA\n"
      "gfxSetLineStyle 0x5555\n"
      "gfxFindFont 0x0A0B\n"
      "gfxSetFont 0x0A0B\n"
      "gfxMoveTo -5 300\n"
      "gfxRectangle 1 639 9\n"
      "gfxText 39 191 Help\n"
      "gfxGetImage 0 0 7 1\n"
      "gfxPutImage 0 1 2\n"
      "cursorMove 209 85\n"
      "palmService61 0x20\n"
      "keyPending 1\n"
      "kbdReadKey 0x3D00\n"
      "readKeyboardPort 0x3D\n",
      simLog());
  simSetLogging(false);
  gfxSetRule(3);
  simSetLogging(true);
  // The rule was set while logging was off, so it must be missing.
  EXPECT_EQ(std::string::npos, simLog().find("gfxSetRule"));
}

TEST_F(SimTest, KeyNamesGiveTheirKeystrokesAndPortCodes) {
  struct Case {
    const char* name;
    // The order here is character, scan code, make code, while simPushKey takes the scan code
    // first.
    uint8_t character, scan, make;
    bool hasKeystroke;
  };
  // Names match in either case, as "enter" and "MENU" show, but a single character keeps its own:
  // "a" and "A" share a scan code and differ in the character. Alt and Menu have only a make code,
  // and the e acute has a make code but scan code 0.
  const Case cases[] = {
      {"F1", 0x00, 0x3B, 0x3B, true},    {"F10", 0x00, 0x44, 0x44, true},
      {"Esc", 0x1B, 0x01, 0x01, true},   {"enter", 0x0D, 0x1C, 0x1C, true},
      {"Tab", 0x09, 0x0F, 0x0F, true},   {"Backspace", 0x08, 0x0E, 0x0E, true},
      {"Up", 0x00, 0x48, 0x48, true},    {"Down", 0x00, 0x50, 0x50, true},
      {"Left", 0x00, 0x4B, 0x4B, true},  {"Right", 0x00, 0x4D, 0x4D, true},
      {"Del", 0x00, 0x53, 0x53, true},   {"Home", 0x00, 0x47, 0x47, true},
      {"End", 0x00, 0x4F, 0x4F, true},   {"Alt", 0x00, 0x00, 0x38, false},
      {"MENU", 0x00, 0x00, 0x7A, false}, {"a", 'a', 0x1E, 0x1E, true},
      {"A", 'A', 0x1E, 0x1E, true},      {"q", 'q', 0x10, 0x10, true},
      {"0", '0', 0x0B, 0x0B, true},      {"*", '*', 0x09, 0x09, true},
      {".", '.', 0x34, 0x34, true},      {"\\", '\\', 0x2B, 0x2B, true},
      {"\x82", 0x82, 0x00, 0x12, true},  {"\x9C", 0x9C, 0x00, 0x00, true},  // e acute, pound
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SimKey key{};
    ASSERT_TRUE(simKeyByName(c.name, &key));
    EXPECT_EQ(c.character, key.character);
    EXPECT_EQ(c.scan, key.scan);
    EXPECT_EQ(c.make, key.make);
    EXPECT_EQ(c.hasKeystroke, key.hasKeystroke);
  }
  SimKey key{};
  EXPECT_FALSE(simKeyByName("F11", &key));
  EXPECT_FALSE(simKeyByName("", &key));
}

// The keyboard model, checked the way the menu machine and the dialogs read the keys.
TEST_F(SimTest, TapTakenWhilePollingShowsItsMakeCodeForThreePortReads) {
  simPushKey(0x01, 0x1B);
  // A queued tap does not show at the port yet; it appears once the program takes it.
  EXPECT_EQ(0x80, simPortValue());
  EXPECT_EQ(1u, simQueuedEvents());
  EXPECT_TRUE(keyPending());  // takes the tap
  EXPECT_EQ(0u, simQueuedEvents());
  EXPECT_EQ(0x011B, kbdReadKey());
  gfxSetRule(3);
  gfxSetColor(1);
  box(1, 0, 0, 9, 9);  // drawing does not end a tap the program polled for
  EXPECT_EQ(0x01, readKeyboardPort());
  EXPECT_EQ(0x01, readKeyboardPort());
  EXPECT_EQ(0x01, readKeyboardPort());
  // The release code is the make code with bit 7 set, 0x01 becoming 0x81, and it stays there on
  // further reads.
  EXPECT_EQ(0x81, readKeyboardPort());
  EXPECT_EQ(0x81, readKeyboardPort());
}

TEST_F(SimTest, TapTakenByABlockingReadIsLetGoAtTheFirstDrawing) {
  // Esc read on the menu bar: only the drawing state goes out before the raw Esc test.
  simPushKey(0x01, 0x1B);
  EXPECT_EQ(0x011B, kbdReadKey());
  // None of these five calls paints a pixel, so the key still counts as down and its code lasts
  // for the three reads.
  gfxSetFont(gfxFindFont(0x0A0B));
  gfxSetRule(0);
  gfxSetColor(1);
  gfxMoveTo(0, 0);
  gfxSetLineStyle(0xFFFF);
  EXPECT_EQ(0x01, readKeyboardPort());
  EXPECT_EQ(0x01, readKeyboardPort());
  EXPECT_EQ(0x01, readKeyboardPort());
  EXPECT_EQ(0x81, readKeyboardPort());
  // Esc that ends a dialog: the dialog draws, and the key is gone.
  simPushKey(0x01, 0x1B);
  EXPECT_EQ(0x011B, kbdReadKey());
  EXPECT_EQ(0x01, simPortValue());
  // Hiding the cursor counts as drawing, so the very first read already finds the release code,
  // unlike after the setters above.
  cursorOff();
  EXPECT_EQ(0x81, readKeyboardPort());
}

TEST_F(SimTest, AltAndTheMenuKeyBufferKeyWordZeroAndKeepTheirCodeForThreeReads) {
  for (const char* name : {"Alt", "Menu"}) {
    SCOPED_TRACE(name);
    SimKey key{};
    ASSERT_TRUE(simKeyByName(name, &key));
    simTap(key);
    // Neither key has a keystroke of its own, yet the read returns, with key word 0.
    EXPECT_EQ(0x0000, kbdReadKey());  // blocking, and still three reads
    // The same box would let go a key such as Esc after a blocking read; these two keys must
    // survive it.
    box(1, 0, 0, 9, 9);
    EXPECT_EQ(key.make, readKeyboardPort());
    EXPECT_EQ(key.make, readKeyboardPort());
    EXPECT_EQ(key.make, readKeyboardPort());
    EXPECT_EQ(0x80 | key.make, readKeyboardPort());
  }
}

TEST_F(SimTest, HeldKeyStaysUntilItsReleaseWhichManyUnchangedReadsFetch) {
  SimKey esc{};
  ASSERT_TRUE(simKeyByName("Esc", &esc));
  simPress(esc);
  simRelease(esc);
  EXPECT_EQ(0x011B, kbdReadKey());
  box(1, 0, 0, 9, 9);
  // The read took only the press. The release is an event of its own and still queued, and drawing
  // does not bring it forward.
  EXPECT_EQ(1u, simQueuedEvents());
  // A program waiting for the port to change reads the held code until the release comes.
  int reads = 0;
  while (readKeyboardPort() == 0x01) ASSERT_LT(++reads, 1000);
  // The read that reaches HELD_KEY_PORT_READS fetches the release and already returns 0x81, so one
  // read fewer has seen 0x01. The limit of 1000 in the loop makes a release that never comes fail
  // the test instead of hanging it.
  EXPECT_EQ(HELD_KEY_PORT_READS - 1, reads);
  EXPECT_EQ(0u, simQueuedEvents());
  EXPECT_EQ(0x81, simPortValue());
}

TEST_F(SimTest, KeysTypedWhileAltIsHeldCarryCharacterZero) {
  SimKey alt{};
  SimKey c{};
  ASSERT_TRUE(simKeyByName("Alt", &alt));
  ASSERT_TRUE(simKeyByName("c", &c));
  simPress(alt);
  simTap(c);
  simRelease(alt);
  simTap(c);
  // This is the word of Alt itself; the two taps of "c" follow.
  EXPECT_EQ(0x0000, kbdReadKey());
  EXPECT_EQ(0x2E00, kbdReadKey());  // Alt+C: scan code, no character
  EXPECT_EQ(0x2E63, kbdReadKey());  // the release came in between
}

TEST_F(SimTest, ReadsTakeEventsOnlyWhereTheProgramWaits) {
  SimKey a = simKeyForChar('a');
  SimKey b = simKeyForChar('b');
  simPress(a);
  simRelease(a);
  simTap(b);
  // keyPending with an empty buffer takes exactly one event.
  EXPECT_TRUE(keyPending());
  // Three events were queued, the press and release of "a" and the tap of "b"; only the press is
  // gone.
  EXPECT_EQ(2u, simQueuedEvents());
  EXPECT_TRUE(keyPending());  // buffered: takes nothing
  EXPECT_EQ(2u, simQueuedEvents());
  EXPECT_EQ(0x1E61, kbdReadKey());
  // kbdReadKey passes over the release to the next keystroke.
  EXPECT_EQ(0x3062, kbdReadKey());
  EXPECT_EQ(0u, simQueuedEvents());
  // The port alone takes nothing while no key is held.
  simTap(a);
  // Twice the number of reads that would fetch the release of a held key, to show that the count
  // does not run without one.
  for (int i = 0; i < 2 * HELD_KEY_PORT_READS; ++i) readKeyboardPort();
  EXPECT_EQ(1u, simQueuedEvents());
}

TEST_F(SimTest, InputHookIsAskedWhenTheQueueIsEmptyAndOutOfInputEndsTheRun) {
  int asked = 0;
  simSetInputHook([&asked] {
    ++asked;
    // A hook that returns true promises input or another try; false means that nothing is left.
    // The first call here queues nothing, the second one Enter, and from the third on it gives up.
    if (asked > 2) return false;
    if (asked == 2) simPushKey(0x1C, 0x0D);
    return true;  // the first time with nothing queued: asked again
  });
  EXPECT_EQ(0x1C0D, kbdReadKey());
  EXPECT_EQ(2, asked);
  // The third call of the hook returns false, which leads to the callback set here. It runs in a
  // child process, so asked stays at 2 in the test.
  EXPECT_EXIT(
      {
        simSetOutOfInput([] { std::exit(9); });
        keyPending();
      },
      testing::ExitedWithCode(9), "");
  // With neither callback set, a blocking read on an empty queue can never be served, so the
  // process dies with a message.
  EXPECT_DEATH(
      {
        simSetInputHook(nullptr);
        simSetOutOfInput(nullptr);
        kbdReadKey();
      },
      "waits for input and none is left");
}

// Reads a PNG back as palette indices; empty on failure.
std::vector<uint8_t> readPalettePng(const std::string& path, int* width, int* height,
                                    std::vector<png_color>* palette) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return {};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  std::vector<uint8_t> pixels;
  // libpng reports an error by jumping back to this point, from any of the calls below, so the
  // cleanup stands here and the caller gets an empty result.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return {};
  }
  png_init_io(png, file);
  png_read_info(png, info);
  *width = static_cast<int>(png_get_image_width(png, info));
  *height = static_cast<int>(png_get_image_height(png, info));
  png_colorp colors = nullptr;
  int count = 0;
  png_get_PLTE(png, info, &colors, &count);
  // The colours belong to the info structure, so they are copied before it is destroyed.
  palette->assign(colors, colors + count);
  png_set_packing(png);  // one byte per pixel
  pixels.resize(static_cast<size_t>(*width) * *height);
  std::vector<png_bytep> rows(*height);
  // The rows point into one block, so pixel (x, y) is found at y * width + x.
  for (int y = 0; y < *height; ++y) rows[y] = pixels.data() + static_cast<size_t>(y) * *width;
  png_read_image(png, rows.data());
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  return pixels;
}

TEST_F(SimTest, PngShowsTheScreenAndTheCursorAtAnyScale) {
  box(1, 0, 0, 639, 9);
  gfxSetRule(3);
  gfxSetFont(gfxFindFont(0x0808));
  // Under exclusive-or the letters are cut out of the solid bar, so the picture has both colours
  // next to each other.
  gfxText(0, 1, "KALVEN");
  CursorShape shape{};
  for (int i = 0; i < 32; ++i) shape.andMask[i] = i < 11 ? 0x0F80 : 0xFFFF;
  cursorSetShape(shape);
  cursorOn();
  cursorMove(300, 100);
  cursorShow();
  const std::vector<uint8_t> display = simDisplay();
  ScopedTempDir dir;
  for (int scale : {1, 3}) {
    SCOPED_TRACE(scale);
    const std::string path = dir.file("screen.png");
    ASSERT_TRUE(simWritePng(path, scale));
    int width = 0;
    int height = 0;
    std::vector<png_color> palette;
    const std::vector<uint8_t> pixels = readPalettePng(path, &width, &height, &palette);
    ASSERT_EQ(640 * scale, width);
    ASSERT_EQ(200 * scale, height);
    ASSERT_EQ(2u, palette.size());
    EXPECT_GT(palette[0].red + palette[0].green + palette[0].blue,
              palette[1].red + palette[1].green + palette[1].blue);  // colour 1 is the dark one
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        // The division maps each block of scale by scale pixels to one of the display: at scale 3
        // the columns 912 to 914 all stand for 304.
        ASSERT_EQ(display[(y / scale) * 640 + x / scale], pixels[y * width + x]) << x << "," << y;
      }
    }
    // The cursor at (300,100) shows its block from x = 304 on. The screen is empty there, so the 1
    // can only come from the cursor.
    EXPECT_EQ(1, pixels[(100 * scale) * width + 304 * scale]);  // the cursor
  }
  // A missing directory and a scale of 0 are both reported by the return value.
  EXPECT_FALSE(simWritePng(dir.file("no/such/dir/screen.png")));
  EXPECT_FALSE(simWritePng(dir.file("screen.png"), 0));
}

TEST(SimCp850, Utf8TextMapsIntoTheCodePage) {
  std::string out;
  ASSERT_TRUE(utf8ToCp850("caf\xC3\xA9 \xC3\x91o\xC3\xB1o \xE2\x96\x88", &out));
  // The accented letters and the block shrink from two or three bytes to one each, while ASCII
  // stays as it is.
  EXPECT_EQ(hex("63 61 66 82 20 A5 6F A4 6F 20 DB"), out);
  EXPECT_FALSE(utf8ToCp850("\xE2\x82\xAC", &out));  // the euro sign is not in code page 850
  EXPECT_FALSE(utf8ToCp850("\xC3", &out));          // cut short
  // These two bytes would decode to 0x29, a closing bracket, which has to be written as one byte
  // in UTF-8.
  EXPECT_FALSE(utf8ToCp850("\xC0\xA9", &out));      // overlong
  EXPECT_FALSE(utf8ToCp850("\x82", &out));          // a code page byte is no UTF-8
  for (int c = 0; c < 256; ++c) {
    // Every byte survives the way to Unicode and back, so no two of the 256 can share a character.
    EXPECT_EQ(c, unicodeToCp850(cp850ToUnicode(static_cast<uint8_t>(c))));
  }
}

}  // namespace
