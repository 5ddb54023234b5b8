// Helpers for the tests on the simulated palmtop's screen: a fixture that resets the program's
// globals and the simulator, screen comparisons and golden pictures.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "sim/platform_sim.h"
#include "testing/keys.h"
#include "testing/png.h"
#include "testing/program_state.h"
#include "ui/dialog.h"
#include "ui/draw.h"
#include "ui/event.h"
#include "ui/menu.h"
#include "ui/window.h"

class ToolkitTest : public testing::Test {
 protected:
  void SetUp() override { resetProgramState(); }
  void TearDown() override { resetProgramState(); }
};

// The label strings of the application's key bar: "Help", "KALVEN", "VENKAL" and "Quit" over
// F1, F2, F3 and F8; "Cancel" and "OK" over F9 and F10.
inline constexpr char MAIN_LABELS[] =
    " Help  KALVEN  VENKAL                                 Quit                ";
inline constexpr char DIALOG_LABELS[] =
    "                                                             Cancel   OK                  ";
static_assert(sizeof(MAIN_LABELS) - 1 == 74);
static_assert(sizeof(DIALOG_LABELS) - 1 == 90);

struct PixelBox {
  int x1 = -1;
  int y1 = -1;
  int x2 = -1;
  int y2 = -1;
  int count = 0;  // pixels that differ
  bool operator==(const PixelBox&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const PixelBox& b) {
  return out << "(" << b.x1 << "," << b.y1 << ")-(" << b.x2 << "," << b.y2 << ") " << b.count
             << " pixels";
}

// The bounding box of the pixels that differ between two screens of simScreen.
inline PixelBox changedPixels(const std::vector<uint8_t>& before,
                              const std::vector<uint8_t>& after) {
  PixelBox b;
  for (int y = 0; y < SCREEN_HEIGHT; ++y) {
    for (int x = 0; x < SCREEN_WIDTH; ++x) {
      const size_t i = static_cast<size_t>(y) * SCREEN_WIDTH + x;
      if (before[i] == after[i]) continue;
      if (b.count++ == 0) {
        b = {x, y, x, y, 1};
        continue;
      }
      if (x < b.x1) b.x1 = x;
      if (x > b.x2) b.x2 = x;
      if (y > b.y2) b.y2 = y;
    }
  }
  return b;
}

inline PixelBox fullBox(int x1, int y1, int x2, int y2) {
  return {x1, y1, x2, y2, (x2 - x1 + 1) * (y2 - y1 + 1)};
}

// Pixels of colour value in (x1,y1)-(x2,y2).
inline int countPixels(int x1, int y1, int x2, int y2, uint8_t value) {
  int n = 0;
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x) n += simPixel(x, y) == value;
  }
  return n;
}

// The colour-v pixels of (x1,y1)-(x2,y2), as a box.
inline PixelBox pixelsOf(uint8_t v, int x1, int y1, int x2, int y2) {
  PixelBox b;
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x) {
      if (simPixel(x, y) != v) continue;
      if (b.count++ == 0) {
        b = {x, y, x, y, 1};
        continue;
      }
      b.x1 = std::min(b.x1, x);
      b.x2 = std::max(b.x2, x);
      b.y2 = y;
    }
  }
  return b;
}

// Where the glyphs of text put ink relative to (0,0), as the simulator draws them. Resets the
// toolkit and the simulator, so call it before drawing the screen under test.
inline PixelBox inkBox(FontCode font, const char* text) {
  resetProgramState();
  initGraphics();
  selectFont(font);
  drawText(0, 0, text);
  const PixelBox ink = pixelsOf(1, 0, 0, SCREEN_WIDTH - 1, SCREEN_HEIGHT - 1);
  resetProgramState();
  return ink;
}

// The box of ink moved by (dx, dy).
inline PixelBox shifted(PixelBox b, int dx, int dy) {
  return {b.x1 + dx, b.y1 + dy, b.x2 + dx, b.y2 + dy, b.count};
}

// A screen full of detail to draw windows over: stripes, a checkerboard and text.
inline void drawBusyBackground() {
  initGraphics();
  static const uint8_t checker[8] = {0xCC, 0xCC, 0x33, 0x33, 0xCC, 0xCC, 0x33, 0x33};
  setFillPattern(checker);
  drawBox(0, 0, 639, 199, RECT_PATTERN);
  setColor(0);
  for (int16_t x = 3; x < 640; x += 23) drawBox(x, 0, static_cast<int16_t>(x + 4), 199, RECT_SOLID);
  setColor(1);
  setRule(RULE_TEXT_CELLS);
  selectFont(FONT_10X11);
  for (int16_t y = 5; y < 200; y += 37)
    drawText(7, y, "The quick brown fox \x82\x85\x8A jumps 0123456789");
  setRule(RULE_NORMAL);
  setFillPattern(nullptr);
}

inline std::string goldenPath(const std::string& name) {
  return std::string(KALVEN_SOURCE_DIR) + "/ui/testdata/" + name + ".png";
}

// A picture of the screen as simWritePng shows it, for expectGoldenPicture; taken to the golden
// file itself when KALVEN_UPDATE_GOLDEN is set in the environment.
inline std::string takePicture(const std::string& name) {
  const bool update = std::getenv("KALVEN_UPDATE_GOLDEN") != nullptr;
  const std::string path = update ? goldenPath(name) : testing::TempDir() + "/" + name + ".png";
  EXPECT_TRUE(simWritePng(path)) << path;
  return path;
}

// Compares a picture taken by takePicture with ui/testdata/<name>.png, pixel by pixel.
inline void expectGoldenPicture(const std::string& name, const std::string& fresh) {
  const std::string golden = goldenPath(name);
  if (fresh == golden) return;
  const GreyPicture wantPicture = readPng(golden);
  const GreyPicture gotPicture = readPng(fresh);
  ASSERT_FALSE(wantPicture.empty()) << "cannot read " << golden;
  ASSERT_FALSE(gotPicture.empty()) << "cannot read " << fresh;
  ASSERT_EQ(wantPicture.width, gotPicture.width);
  ASSERT_EQ(wantPicture.height, gotPicture.height);
  const int fw = gotPicture.width;
  const int fh = gotPicture.height;
  const std::vector<uint8_t> want = wantPicture.dark();
  const std::vector<uint8_t> got = gotPicture.dark();
  PixelBox diff;
  for (int y = 0; y < fh; ++y) {
    for (int x = 0; x < fw; ++x) {
      const size_t i = static_cast<size_t>(y) * fw + x;
      if (want[i] == got[i]) continue;
      if (diff.count++ == 0) diff = {x, y, x, y, 1};
      diff.x1 = std::min(diff.x1, x);
      diff.x2 = std::max(diff.x2, x);
      diff.y2 = y;
    }
  }
  EXPECT_EQ(0, diff.count) << name << " differs from its golden picture in " << diff
                           << "; the new picture is " << fresh;
}

// Compares the screen, as a person sees it, with ui/testdata/<name>.png.
inline void expectGoldenScreen(const std::string& name) {
  expectGoldenPicture(name, takePicture(name));
}
