#include "ui/bars.h"

#include <array>
#include <cstring>
#include <string>

#include "testing/screen.h"

namespace {

using BarsTest = ToolkitTest;

constexpr char TITLE[] = " KALVEN  DOC <-> RTF";
constexpr std::array<int, 10> BOX_LEFT = {31, 91, 151, 211, 275, 335, 395, 455, 519, 579};

TEST_F(BarsTest, TitleBarShowsTheTextInColourZeroOnABand) {
  const PixelBox ink = inkBox(FONT_8X8, TITLE);
  initGraphics();
  drawTitleBar(TITLE);
  const int textEnd = 8 * static_cast<int>(std::strlen(TITLE));  // first cell after the text
  // The frame of the band, and colour 1 wherever there is no letter.
  EXPECT_EQ(0, countPixels(0, 0, 639, 0, 0));
  EXPECT_EQ(0, countPixels(0, 9, 639, 9, 0));
  EXPECT_EQ(0, countPixels(639, 0, 639, 9, 0));
  EXPECT_EQ(0, countPixels(0, 0, 0, 9, 0));
  EXPECT_EQ(0, countPixels(textEnd, 0, 639, 9, 0));
  // The letters, in the cells from x = 0, rows 1 to 8.
  EXPECT_EQ(shifted(ink, 0, 1), pixelsOf(0, 0, 0, 639, 9));
  EXPECT_EQ(0, countPixels(0, 10, 639, 199, 1));

  EXPECT_EQ(FONT_10X11, Drawing.fontCode);
  EXPECT_EQ(1, Drawing.color);
  EXPECT_EQ(RULE_NORMAL, Drawing.rule);
  EXPECT_EQ(0, Drawing.penX);
  EXPECT_EQ(0, Drawing.penY);
}

TEST_F(BarsTest, KeyBarPutsEachWordInItsBox) {
  struct Case {
    const char* labels;
    std::array<const char*, 10> words;  // what each key shows; "" for a blank key
  };
  const Case cases[] = {
      {MAIN_LABELS, {"Help", "KALVEN", "VENKAL", "", "", "", "", "Quit", "", ""}},
      {DIALOG_LABELS, {"", "", "", "", "", "", "", "", "Cancel", "OK"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.labels);
    const std::string labels = c.labels;
    std::array<PixelBox, 10> ink;
    for (int n = 0; n < 10; ++n) ink[n] = inkBox(FONT_8X8, c.words[n]);
    initGraphics();
    drawKeyBar(c.labels);
    for (int n = 0; n < 10; ++n) {
      SCOPED_TRACE(testing::Message() << "F" << n + 1);
      const int left = BOX_LEFT[n];
      const PixelBox letters = pixelsOf(0, left, 190, left + 57, 199);
      const std::string word = c.words[n];
      if (word.empty()) {
        EXPECT_EQ(0, letters.count);
        continue;
      }
      // The word's characters, found in the label string, lie wholly inside the box.
      const size_t first = labels.find(word);
      ASSERT_NE(std::string::npos, first);
      const int cellLeft = 39 + 8 * static_cast<int>(first);
      const int cellRight = 39 + 8 * static_cast<int>(first + word.size()) - 1;
      EXPECT_GE(cellLeft, left);
      EXPECT_LE(cellRight, left + 57);
      EXPECT_EQ(shifted(ink[n], cellLeft, 191), letters);
      EXPECT_LE(letters.x2, cellRight);
    }
    // Outside the boxes the bar draws nothing: the left and right columns and the gaps.
    EXPECT_EQ(0, countPixels(0, 190, 30, 199, 1));
    EXPECT_EQ(0, countPixels(637, 190, 639, 199, 1));
    for (int n = 0; n + 1 < 10; ++n) {
      EXPECT_EQ(0, countPixels(BOX_LEFT[n] + 58, 190, BOX_LEFT[n + 1] - 1, 199, 1)) << n;
    }
    EXPECT_EQ(0, countPixels(0, 0, 639, 189, 1));
  }
}

TEST_F(BarsTest, RedrawingTheKeyBarReplacesEveryLabel) {
  initGraphics();
  drawKeyBar(DIALOG_LABELS);
  const std::vector<uint8_t> dialogOnly = simScreen();
  resetProgramState();
  initGraphics();
  drawKeyBar(MAIN_LABELS);
  drawKeyBar(DIALOG_LABELS);
  EXPECT_EQ(dialogOnly, simScreen());
}

TEST_F(BarsTest, KeyBarLeavesTheExclusiveOrRule) {
  initGraphics();
  drawTitleBar(TITLE);
  drawKeyBar(MAIN_LABELS);
  EXPECT_EQ(RULE_XOR, Drawing.rule);
  EXPECT_EQ(FONT_10X11, Drawing.fontCode);
  EXPECT_EQ(1, Drawing.color);
  EXPECT_EQ(579, Drawing.penX);
  EXPECT_EQ(190, Drawing.penY);
  // A progress word drawn twice at one place erases itself.
  const std::vector<uint8_t> before = simScreen();
  drawText(570, 180, "RUNNING");
  const PixelBox shown = changedPixels(before, simScreen());
  EXPECT_GT(shown.count, 0);
  EXPECT_GE(shown.x1, 570);
  drawText(570, 180, "RUNNING");
  EXPECT_EQ(before, simScreen());
}

TEST_F(BarsTest, MainScreenFrame) {
  initGraphics();
  drawTitleBar(TITLE);
  drawKeyBar(MAIN_LABELS);
  expectGoldenScreen("main_frame");
}

}  // namespace
