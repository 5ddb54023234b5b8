/*
 * Opens, stacks and closes windows on a simulated screen and checks the outcome pixel by pixel.
 * The usual path is to draw a known background, copy the screen, call openWindow on a slot, then
 * compare the screen or count colours in fixed rectangles; where closing is tested, closeWindow
 * must bring back the earlier copy. WindowSlots, the drawing state and the screen are shared by
 * the whole program, so tests that loop over cases set up the graphics again before each one. The
 * expected numbers describe the frame, shadow and title geometry, so a change to that geometry
 * means changing them too.
 */
#include "ui/window.h"

#include <string>

#include "testing/screen.h"
#include "ui/bars.h"

namespace {

using WindowTest = ToolkitTest;

// Corners in the order openWindow takes them, all four inclusive: a window from 2 to 25 is 24
// pixels wide.
struct Rect {
  int16_t left, top, right, bottom;
};

TEST_F(WindowTest, ClosingPutsBackEveryPixelOfTheSavedRectangle) {
  struct Case {
    uint8_t style;
    Rect r;
    const char* title;
  };
  const Case cases[] = {
      {STYLE_SINGLE, {0, 9, 633, 28}, nullptr},            // the menu bar, over the title bar
      {STYLE_SINGLE, {151, 28, 281, 61}, nullptr},         // a pull-down
      {STYLE_DOUBLE, {150, 40, 450, 160}, "ERROR"},        // over the key bar's shadow rows
      {STYLE_HEAVY, {40, 20, 600, 180}, "On-Line Help."},  // the shadow reaches the key bar
      {STYLE_DOUBLE, {30, 50, 600, 150}, "Files to Convert"},
      {STYLE_SINGLE, {500, 150, 639, 199}, "edge"},  // shadow and title off the screen
      {7, {100, 100, 200, 150}, "ignored"},          // unknown style
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "style " << int{c.style} << " at " << c.r.left << "," << c.r.top);
    resetProgramState();
    drawBusyBackground();
    drawTitleBar("Title");
    drawKeyBar(MAIN_LABELS);
    // Copied after both bars are drawn, so a window lying over them must bring back their pixels
    // too.
    const std::vector<uint8_t> before = simScreen();
    ASSERT_EQ(
        0, openWindow(APP_WINDOW_SLOT, c.style, c.r.left, c.r.top, c.r.right, c.r.bottom, c.title));
    const PixelBox drawn = changedPixels(before, simScreen());
    // A window that drew nothing would pass the bounds and restore checks below, so some change is
    // required first.
    EXPECT_GT(drawn.count, 0);
    // Nothing is drawn outside the saved rectangle.
    EXPECT_GE(drawn.x1, c.r.left);
    EXPECT_GE(drawn.y1, c.r.top);
    // The saved rectangle reaches 6 pixels past the right and bottom edges to hold the shadow. The
    // menu bar's ends at 633 + 6 = 639, the last column of the screen.
    EXPECT_LE(drawn.x2, c.r.right + 6);
    EXPECT_LE(drawn.y2, c.r.bottom + 6);
    EXPECT_TRUE(WindowSlots[APP_WINDOW_SLOT].savedImage);
    closeWindow(APP_WINDOW_SLOT);
    // A default PixelBox is what the comparison gives when no pixel differs.
    EXPECT_EQ(PixelBox{}, changedPixels(before, simScreen()));
    EXPECT_FALSE(WindowSlots[APP_WINDOW_SLOT].savedImage);
  }
}

// Each window saves what lies under it at opening, including windows already there, so they must
// close last opened first. The pull-down touches both others: its row 28 is the menu bar's bottom
// row, and its rows 40 to 61 cross the box.
TEST_F(WindowTest, OverlappingWindowsClosedInReverseOrderRestoreTheScreen) {
  drawBusyBackground();
  drawTitleBar("Title");
  drawKeyBar(MAIN_LABELS);
  const std::vector<uint8_t> before = simScreen();
  ASSERT_EQ(0, openWindow(APP_WINDOW_SLOT, STYLE_DOUBLE, 150, 40, 450, 160, "About program"));
  // A copy per layer ties a bad restore to the window whose closing caused it.
  const std::vector<uint8_t> withBox = simScreen();
  ASSERT_EQ(0, openWindow(MENU_BAR_SLOT, STYLE_SINGLE, 0, 9, 633, 28, nullptr));
  const std::vector<uint8_t> withBar = simScreen();
  ASSERT_EQ(0, openWindow(PULL_DOWN_SLOT, STYLE_SINGLE, 151, 28, 281, 61, nullptr));
  closeWindow(PULL_DOWN_SLOT);
  EXPECT_EQ(withBar, simScreen());
  closeWindow(MENU_BAR_SLOT);
  EXPECT_EQ(withBox, simScreen());
  closeWindow(APP_WINDOW_SLOT);
  EXPECT_EQ(before, simScreen());
}

// For the window (2,2)-(25,13) the shadow starts 5 columns right of the left edge and 4 rows below
// the top (column 7, row 6) and ends at column 25 + 6 = 31 and row 13 + 4 = 17. Its pixels are set
// where x + y is odd, such as (27,6) and (26,7).
TEST_F(WindowTest, SingleAndDoubleFramesWithTheirPatternedShadow) {
  struct Case {
    uint8_t style;
    // One text line per pixel row from y = 0, with # for colour 1 and a newline after every row,
    // the last included.
    const char* picture;
  };
  const Case cases[] = {
      {STYLE_SINGLE,
       "..................................\n"
       "..................................\n"
       "..########################........\n"
       "..#......................#........\n"
       "..#......................#........\n"
       "..#......................#........\n"
       "..#......................#.#.#.#..\n"
       "..#......................##.#.#...\n"
       "..#......................#.#.#.#..\n"
       "..#......................##.#.#...\n"
       "..#......................#.#.#.#..\n"
       "..#......................##.#.#...\n"
       "..#......................#.#.#.#..\n"
       "..#########################.#.#...\n"
       ".......#.#.#.#.#.#.#.#.#.#.#.#.#..\n"
       "........#.#.#.#.#.#.#.#.#.#.#.#...\n"
       ".......#.#.#.#.#.#.#.#.#.#.#.#.#..\n"
       "........#.#.#.#.#.#.#.#.#.#.#.#...\n"
       "..................................\n"},
      {STYLE_DOUBLE,
       "..................................\n"
       "..................................\n"
       "..########################........\n"
       "..########################........\n"
       "..##....................##........\n"
       "..##....................##........\n"
       "..##....................##.#.#.#..\n"
       "..##....................###.#.#...\n"
       "..##....................##.#.#.#..\n"
       "..##....................###.#.#...\n"
       "..##....................##.#.#.#..\n"
       "..##....................###.#.#...\n"
       "..########################.#.#.#..\n"
       "..#########################.#.#...\n"
       ".......#.#.#.#.#.#.#.#.#.#.#.#.#..\n"
       "........#.#.#.#.#.#.#.#.#.#.#.#...\n"
       ".......#.#.#.#.#.#.#.#.#.#.#.#.#..\n"
       "........#.#.#.#.#.#.#.#.#.#.#.#...\n"
       "..................................\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int{c.style});
    // The previous case leaves its window open, so the state is reset before the slot is used
    // again.
    resetProgramState();
    initGraphics();
    ASSERT_EQ(0, openWindow(APP_WINDOW_SLOT, c.style, 2, 2, 25, 13, nullptr));
    // The corners are inclusive: 34 columns by 19 rows, which leaves a blank margin around window
    // and shadow.
    EXPECT_EQ(c.picture, simPicture(0, 0, 33, 18));
  }
}

TEST_F(WindowTest, HeavyFrameHasThirteenOutlinesAndAClearedShadow) {
  initGraphics();
  // Fills the screen with colour 1, so the inside and the shadow can only be 0 if the window
  // cleared them.
  drawBox(0, 0, 639, 199, RECT_SOLID);
  ASSERT_EQ(0, openWindow(APP_WINDOW_SLOT, STYLE_HEAVY, 100, 50, 300, 150, nullptr));
  // The last argument is the colour counted: no pixel of colour 0 means the area is solid 1.
  EXPECT_EQ(0, countPixels(100, 50, 300, 62, 0));    // top border, 13 rows
  EXPECT_EQ(0, countPixels(100, 138, 300, 150, 0));  // bottom border
  EXPECT_EQ(0, countPixels(100, 50, 112, 150, 0));   // left border, 13 columns
  EXPECT_EQ(0, countPixels(288, 50, 300, 150, 0));   // right border
  EXPECT_EQ(0, countPixels(113, 63, 287, 137, 1));   // the cleared inside
  // Same offsets as the patterned shadow: it starts at row 50 + 4 and column 100 + 5, and ends at
  // column 300 + 6 and row 150 + 4.
  EXPECT_EQ(0, countPixels(301, 54, 306, 154, 1));   // the shadow strips, cleared
  EXPECT_EQ(0, countPixels(105, 151, 306, 154, 1));
  // The corners the shadow leaves out, and the two saved rows below it, are untouched.
  EXPECT_EQ(0, countPixels(301, 50, 306, 53, 0));
  EXPECT_EQ(0, countPixels(100, 151, 104, 156, 0));
  EXPECT_EQ(0, countPixels(100, 155, 306, 156, 0));
}

// The title starts at left + half a cell times (cells that fit - characters). "ABC" in 8-pixel
// cells gives 100 + 4 * (12 - 3) = 136 and ends at 136 + 24 - 1 = 159; in 10-pixel cells it gives
// 100 + 5 * (10 - 3) = 135.
TEST_F(WindowTest, TitlesAreCentredByCharacterCountInTheirBand) {
  struct Case {
    uint8_t style;
    const char* title;
    // A right end below the left, as in 0 and -1, marks a title without letters.
    int textLeft, textRight;  // the title's cells
    Rect band;                // colour 1 wherever there is no letter
  };
  // All in the window (100,50)-(200,100): 100 pixels, 12 cells of 8 or 10 of 10.
  const Case cases[] = {
      {STYLE_SINGLE, "AB", 140, 155, {101, 51, 199, 60}},
      {STYLE_SINGLE, "ABC", 136, 159, {101, 51, 199, 60}},
      {STYLE_DOUBLE, "AB", 140, 159, {102, 52, 198, 62}},
      {STYLE_DOUBLE, "ABC", 135, 164, {102, 52, 198, 62}},
      {STYLE_HEAVY, "AB", 140, 159, {100, 50, 200, 62}},  // the border itself
      {STYLE_SINGLE, "", 0, -1, {101, 51, 199, 60}},
      {STYLE_DOUBLE, "", 0, -1, {102, 52, 198, 62}},
      {STYLE_HEAVY, "", 0, -1, {100, 50, 200, 62}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "style " << int{c.style} << " '" << c.title << "'");
    // Glyphs need not fill their cells, so the expected box is measured from the font itself and
    // then moved to the title's position.
    const PixelBox ink = inkBox(c.style == STYLE_SINGLE ? FONT_8X8 : FONT_10X11, c.title);
    initGraphics();
    // No case closes its window, so from the second case on this opens a slot already in use and
    // must still return 0.
    ASSERT_EQ(0, openWindow(APP_WINDOW_SLOT, c.style, 100, 50, 200, 100, c.title));
    const PixelBox letters = pixelsOf(0, c.band.left, c.band.top, c.band.right, c.band.bottom);
    if (c.textRight < c.textLeft) {
      EXPECT_EQ(0, letters.count);
    } else {
      // The letters, in colour 0, exactly where the title's cells start at y = top + 2.
      EXPECT_EQ(shifted(ink, c.textLeft, 52), letters);
      EXPECT_LE(letters.x2, c.textRight);
    }
    // Just under the band the window is clear.
    EXPECT_EQ(0, countPixels(113, c.band.bottom + 1, 187, c.band.bottom + 1, 1));
  }
}

// A null title differs from an empty one, which still gets its band in the test above. The heavy
// style is left out because its title sits in the border, which is there either way.
TEST_F(WindowTest, WithoutTitleThereIsNoBand) {
  for (uint8_t style : {STYLE_SINGLE, STYLE_DOUBLE}) {
    SCOPED_TRACE(int{style});
    resetProgramState();
    initGraphics();
    ASSERT_EQ(0, openWindow(APP_WINDOW_SLOT, style, 100, 50, 200, 100, nullptr));
    // Starting 3 pixels in clears the double frame, which is 2 pixels thick.
    EXPECT_EQ(0, countPixels(103, 53, 197, 97, 1));
  }
}

// A title wider than the window makes the centring offset negative, and the text is neither cut
// nor moved back to the window's edge.
TEST_F(WindowTest, LongTitleStartsLeftOfTheWindow) {
  initGraphics();
  // 12 characters of 10 pixels in a window 10 cells wide: x = 100 + 5 * (10 - 12) = 90.
  ASSERT_EQ(0, openWindow(APP_WINDOW_SLOT, STYLE_DOUBLE, 100, 50, 200, 100, "WWWWWWWWWWWW"));
  EXPECT_GT(countPixels(90, 52, 99, 62, 1), 0);
  EXPECT_EQ(0, countPixels(0, 52, 89, 62, 1));
}

TEST_F(WindowTest, FrameLeavesItsDrawingState) {
  initGraphics();
  selectFont(FONT_8X8);
  // Rule and line style start at values other than those expected below, so the checks pass only
  // if the frame sets them itself.
  setRule(RULE_XOR);
  setLineStyle(LINE_DOTTED);
  drawWindowFrame(STYLE_SINGLE, 10, 20, 100, 80, nullptr);
  EXPECT_EQ(1, Drawing.color);
  EXPECT_EQ(RULE_NORMAL, Drawing.rule);
  EXPECT_EQ(LINE_SOLID, Drawing.lineStyle);
  EXPECT_EQ(SHADOW_PATTERN, Drawing.fillPattern);
  EXPECT_EQ(FONT_8X8, Drawing.fontCode);  // no title: the font is not touched
  for (uint8_t style : {STYLE_SINGLE, STYLE_DOUBLE, STYLE_HEAVY}) {
    // Selected again on each pass, so the font found afterwards must come from this call and not
    // from the previous style.
    selectFont(FONT_8X8);
    drawWindowFrame(style, 10, 20, 100, 80, "T");
    // This holds for the single frame too, although its title is drawn in the 8x8 font.
    EXPECT_EQ(FONT_10X11, Drawing.fontCode) << int{style};
    EXPECT_EQ(RULE_NORMAL, Drawing.rule);
  }
}

TEST_F(WindowTest, ClosingAFreeSlotChangesNothing) {
  drawBusyBackground();
  const std::vector<uint8_t> before = simScreen();
  simClearLog();
  closeWindow(APP_WINDOW_SLOT);  // never opened
  ASSERT_EQ(0, openWindow(APP_WINDOW_SLOT, STYLE_SINGLE, 10, 10, 50, 50, nullptr));
  closeWindow(APP_WINDOW_SLOT);
  const std::string once = simLog();
  closeWindow(APP_WINDOW_SLOT);  // already closed
  // The log was read after the real close, so an equal log means the second close did no logged
  // work at all.
  EXPECT_EQ(once, simLog());
  EXPECT_EQ(before, simScreen());
}

TEST_F(WindowTest, NoMemoryMeansNothingDrawnAndTheSlotKept) {
  drawBusyBackground();
  const std::vector<uint8_t> before = simScreen();
  ASSERT_EQ(0, openWindow(APP_WINDOW_SLOT, STYLE_DOUBLE, 150, 50, 450, 150, "About program"));
  const std::vector<uint8_t> withBox = simScreen();
  // Kept only to compare addresses; the slot still owns the image.
  const uint8_t* saved = WindowSlots[APP_WINDOW_SLOT].savedImage.get();

  simClearLog();
  WindowAllocationFailures = 1;
  EXPECT_EQ(1, openWindow(APP_WINDOW_SLOT, STYLE_HEAVY, 40, 20, 600, 180, "On-Line Help."));
  // An empty log is stricter than an equal screen: it also rules out drawing that happens to leave
  // the pixels as they were.
  EXPECT_EQ("", simLog());
  EXPECT_EQ(withBox, simScreen());
  // Only the next allocation failed.
  ASSERT_EQ(0, openWindow(MENU_BAR_SLOT, STYLE_SINGLE, 0, 9, 633, 28, nullptr));
  closeWindow(MENU_BAR_SLOT);
  EXPECT_EQ(withBox, simScreen());
  // The failed call was aimed at an occupied slot. The slot must keep its old image and position,
  // or the close below could not bring back the background.
  EXPECT_EQ(saved, WindowSlots[APP_WINDOW_SLOT].savedImage.get());
  EXPECT_EQ(150, WindowSlots[APP_WINDOW_SLOT].left);
  EXPECT_EQ(50, WindowSlots[APP_WINDOW_SLOT].top);
  closeWindow(APP_WINDOW_SLOT);
  EXPECT_EQ(before, simScreen());
}

}  // namespace
