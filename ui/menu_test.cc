/*
 * Checks the menu drawing on a simulated screen, by the fields it leaves in Menu and by the pixels
 * it changes. Several tests copy the screen first, so that a later comparison shows both what was
 * drawn and that closing or inverting again brings it back. Tests that open a pull-down highlight
 * its title first, since that sets pullDownLeft; the edge test writes the field itself.
 */
#include "ui/menu.h"

#include <string>

#include "testing/screen.h"
#include "ui/bars.h"

namespace {

class MenuTest : public ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    drawBusyBackground();
    drawTitleBar("Title");
    drawKeyBar(MAIN_LABELS);
  }
};

TEST_F(MenuTest, BarLaysOutTheTitlesWithTheirHotLetters) {
  const std::vector<uint8_t> before = simScreen();
  ASSERT_EQ(0, drawMenuBar());
  EXPECT_STREQ("Convert  Quit  Help ", Menu.titleText);
  EXPECT_STREQ("CQH", Menu.titleHotKeys);
  // Ten pixels for each shown character before the letter, plus 10: Quit follows 9 and Help 15.
  // Entries without a title must be 0.
  const int16_t hotX[MENU_MAX_TITLES] = {10, 100, 160, 0, 0, 0, 0, 0, 0, 0};
  for (int i = 0; i < MENU_MAX_TITLES; ++i) EXPECT_EQ(hotX[i], Menu.titleHotX[i]) << i;
  // The bar window with its shadow; the hot letters underlined in row 24.
  const PixelBox drawn = changedPixels(before, simScreen());
  EXPECT_GE(drawn.y1, 9);
  // openWindow saves 6 rows below the frame, 28 + 6 = 34; nothing may change below what closing
  // restores.
  EXPECT_LE(drawn.y2, 34);
  EXPECT_EQ(0, countPixels(0, 9, 633, 9, 0));
  EXPECT_EQ(0, countPixels(0, 28, 633, 28, 0));
  for (int16_t x : {10, 100, 160}) EXPECT_EQ(0, countPixels(x, 24, x + 10, 24, 0)) << x;

  // Opened again, the layout is the same.
  closeWindow(MENU_BAR_SLOT);
  EXPECT_EQ(before, simScreen());
  ASSERT_EQ(0, drawMenuBar());
  EXPECT_STREQ("Convert  Quit  Help ", Menu.titleText);
  EXPECT_STREQ("CQH", Menu.titleHotKeys);
}

TEST_F(MenuTest, TitleHighlightsSpanTheirTitles) {
  ASSERT_EQ(0, drawMenuBar());
  struct Case {
    uint8_t menu;
    PixelBox box;
  };
  // Left is 10 * start + 1 and right 10 * end + 18 in titleText positions; Help runs from 15 to
  // 19, giving 151 and 208.
  const Case cases[] = {
      {1, fullBox(1, 10, 88, 27)},
      {2, fullBox(91, 10, 148, 27)},
      {3, fullBox(151, 10, 208, 27)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int{c.menu});
    const std::vector<uint8_t> before = simScreen();
    toggleMenuTitle(c.menu);
    EXPECT_EQ(c.box, changedPixels(before, simScreen()));
    EXPECT_EQ(c.box.x1, Menu.pullDownLeft);
    toggleMenuTitle(c.menu);
    EXPECT_EQ(before, simScreen());
  }
}

TEST_F(MenuTest, PullDownsOpenUnderTheirTitles) {
  struct Case {
    uint8_t menu;
    int items;
    int16_t left, right, bottom;
    const char* hotKeys;
  };
  // Right is left + 10 * (longest + 3), with the mark counted: 11 characters give a width of 140
  // and 10 give 130. Bottom is 29 + 16 * items.
  const Case cases[] = {
      {1, 2, 0, 140, 61, "DR"},  // the first title's box starts at 1, its pull-down at 0
      {2, 0, 91, 121, 29, ""},   // no items: an empty pull-down 30 wide
      {3, 2, 151, 281, 61, "HA"},
  };
  ASSERT_EQ(0, drawMenuBar());
  for (const Case& c : cases) {
    SCOPED_TRACE(int{c.menu});
    const std::vector<uint8_t> before = simScreen();
    toggleMenuTitle(c.menu);
    EXPECT_EQ(c.items, openPullDown(c.menu));
    EXPECT_EQ(c.left, Menu.pullDownLeft);
    EXPECT_EQ(c.right, Menu.pullDownRight);
    EXPECT_STREQ(c.hotKeys, Menu.itemHotKeys);
    const WindowSlot& slot = WindowSlots[PULL_DOWN_SLOT];
    EXPECT_EQ(c.left, slot.left);
    EXPECT_EQ(28, slot.top);
    // The frame: top and bottom edges, left and right edges.
    EXPECT_EQ(0, countPixels(c.left, 28, c.right, 28, 0));
    EXPECT_EQ(0, countPixels(c.left, c.bottom, c.right, c.bottom, 0));
    EXPECT_EQ(0, countPixels(c.left, 28, c.left, c.bottom, 0));
    EXPECT_EQ(0, countPixels(c.right, 28, c.right, c.bottom, 0));
    if (c.items > 0) {
      // The 19 columns before the text, which starts 20 pixels in, must be cleared of background.
      EXPECT_EQ(0, countPixels(c.left + 1, 29, c.left + 19, c.bottom - 1, 1));
    }
    closeWindow(PULL_DOWN_SLOT);
    toggleMenuTitle(c.menu);
    EXPECT_EQ(before, simScreen());
  }
}

TEST_F(MenuTest, ItemsAreDrawnWithTheirHotLettersUnderlined) {
  const PixelBox doc = inkBox(FONT_10X11, "DOC to RTF");
  const PixelBox rtf = inkBox(FONT_10X11, "RTF to DOC");
  drawBusyBackground();
  ASSERT_EQ(0, drawMenuBar());
  toggleMenuTitle(1);
  ASSERT_EQ(2, openPullDown(1));
  // Item i at (20, 32 + 16 i), its first letter underlined in the row 10 below its top.
  EXPECT_EQ(shifted(doc, 20, 32), pixelsOf(1, 1, 29, 139, 41));
  EXPECT_EQ(0, countPixels(20, 42, 30, 42, 0));
  // Beyond the 11 underlined pixels the row must be empty up to the frame at 140.
  EXPECT_EQ(0, countPixels(31, 42, 139, 42, 1));
  EXPECT_EQ(shifted(rtf, 20, 48), pixelsOf(1, 1, 45, 139, 57));
  EXPECT_EQ(0, countPixels(20, 58, 30, 58, 0));
}

TEST_F(MenuTest, PullDownThatWouldPassTheEdgeEndsAt632) {
  ASSERT_EQ(0, drawMenuBar());
  // Acts as a title far to the right: 600 + 140 passes 632, so the left edge moves to 632 - 140 =
  // 492.
  Menu.pullDownLeft = 600;
  ASSERT_EQ(2, openPullDown(1));
  EXPECT_EQ(492, Menu.pullDownLeft);
  EXPECT_EQ(632, Menu.pullDownRight);
  EXPECT_EQ(492, WindowSlots[PULL_DOWN_SLOT].left);
  EXPECT_EQ(0, countPixels(632, 28, 632, 61, 0));
}

TEST_F(MenuTest, ItemBandsInvertAndUndoThemselves) {
  ASSERT_EQ(0, drawMenuBar());
  toggleMenuTitle(3);
  ASSERT_EQ(2, openPullDown(3));
  for (uint8_t item : {1, 2}) {
    SCOPED_TRACE(int{item});
    const std::vector<uint8_t> before = simScreen();
    invertMenuItem(item);
    const int top = 29 + 16 * (item - 1);
    // The band stays inside the frame at 151 and 281; its 16 rows end at 44 for item 1 and 60 for
    // item 2.
    EXPECT_EQ(fullBox(152, top, 280, top + 15), changedPixels(before, simScreen()));
    invertMenuItem(item);
    EXPECT_EQ(before, simScreen());
  }
}

TEST_F(MenuTest, BarAndPullDownCloseBackToTheScreen) {
  const std::vector<uint8_t> before = simScreen();
  ASSERT_EQ(0, drawMenuBar());
  toggleMenuTitle(1);
  ASSERT_EQ(2, openPullDown(1));
  invertMenuItem(2);
  // Closing restores, so the highlights need not be undone first.
  closeWindow(PULL_DOWN_SLOT);
  // The pull-down's saved area starts at row 28 and so holds part of the bar; closing the bar
  // first would let that part come back afterwards.
  closeWindow(MENU_BAR_SLOT);
  EXPECT_EQ(before, simScreen());
}

TEST_F(MenuTest, WindowsThatCannotOpenDrawNothing) {
  const std::vector<uint8_t> before = simScreen();
  // Only the next allocation fails and uses up the count, so the second drawMenuBar call succeeds.
  WindowAllocationFailures = 1;
  EXPECT_EQ(1, drawMenuBar());
  EXPECT_EQ(before, simScreen());
  ASSERT_EQ(0, drawMenuBar());
  toggleMenuTitle(3);
  const std::vector<uint8_t> withBar = simScreen();
  WindowAllocationFailures = 1;
  EXPECT_EQ(-1, openPullDown(3));
  EXPECT_EQ(withBar, simScreen());
  EXPECT_FALSE(WindowSlots[PULL_DOWN_SLOT].savedImage);
}

TEST_F(MenuTest, OpenMenuPicture) {
  initGraphics();
  drawTitleBar(" KALVEN");
  drawKeyBar(MAIN_LABELS);
  ASSERT_EQ(0, drawMenuBar());
  toggleMenuTitle(1);
  ASSERT_EQ(2, openPullDown(1));
  invertMenuItem(1);
  // One picture takes in the highlighted title, the pull-down and its inverted first item
  // together.
  expectGoldenScreen("open_menu");
}

}  // namespace
