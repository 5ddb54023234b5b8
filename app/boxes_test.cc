/*
 * Drives the help, About and error boxes against a simulated screen and keyboard. The input hook
 * is the pivot of the tests that install it: it runs while a box waits with no key pending, looks
 * at the open box, then queues the key that ends the wait. Afterwards the tests compare the logged
 * texts and the screen. Because a box leaves its key pending, a loop has to read that key before
 * showing the next box.
 */
#include "app/boxes.h"

#include <functional>
#include <string>
#include <vector>

#include "app/interactive_fixture.h"

namespace {

struct BoxCase {
  const char* name;
  std::function<void()> show;
  std::vector<std::string> texts;  // gfxText lines the box draws, in order
};

// The help entry ends with two key bars because showHelp draws the dialog labels before it waits
// and the main labels after.
std::vector<BoxCase> boxCases() {
  return {
      {"help",
       showHelp,
       {"gfxText 80 40 F1 : Help (this Screen)", "gfxText 80 60 F2 : Convert DOC-File to RTF-File",
        "gfxText 80 80 F3 : Convert RTF-File to DOC-File", "gfxText 80 100 F8 : Exit KALVEN",
        std::string("gfxText 39 191 ") + DIALOG_KEY_LABELS,
        std::string("gfxText 39 191 ") + MAIN_KEY_LABELS}},
      {"about",
       showAbout,
       {"gfxText 190 80 KALVEN Version 1.0", "gfxText 190 95 (c) the KALVEN developers",
        "gfxText 190 120     Press any key..."}},
      {"error",
       [] { showError("Unable to open INFILE"); },
       {"gfxText 180 90 Unable to open INFILE", "gfxText 180 120 Press any key to continue."}},
  };
}

// The last n texts drawn.
std::vector<std::string> lastTexts(size_t n) {
  const std::vector<std::string> all = loggedTexts();
  // With fewer than n texts, stepping back n from the end would pass the beginning.
  if (all.size() < n) return all;
  return std::vector<std::string>(all.end() - static_cast<long>(n), all.end());
}

using Boxes = InteractiveTest;

TEST_F(Boxes, EachBoxShowsItsLinesRestoresTheScreenAndLeavesTheKeyPending) {
  for (const BoxCase& c : boxCases()) {
    SCOPED_TRACE(c.name);
    simClearLog();
    std::vector<uint8_t> whileWaiting;
    int waits = 0;
    simSetInputHook([&] {
      ++waits;
      // Copied here because the box has already closed by the time show() returns.
      whileWaiting = simScreen();
      queueKey("F8");
      return true;
    });
    c.show();
    EXPECT_EQ(1, waits);
    EXPECT_NE(mainScreen, whileWaiting);
    EXPECT_EQ(mainScreen, simScreen());
    // The window title comes first; the box's own lines follow.
    EXPECT_EQ(c.texts, lastTexts(c.texts.size()));
    ASSERT_TRUE(keyPending());
    EXPECT_EQ(0x4200, kbdReadKey());  // F8: scan 0x42, no character
    // The hook refers to locals of this iteration, so it must be gone before they are.
    simSetInputHook(nullptr);
  }
}

TEST_F(Boxes, TitlesAndFramesAreTheBoxesOwn) {
  struct Case {
    std::function<void()> show;
    std::string title;
    int left, top, right, bottom;
  };
  const Case cases[] = {
      {showHelp, "On-Line Help.", 40, 20, 600, 180},
      {showAbout, "About program", 150, 50, 450, 150},
      {[] { showError("x"); }, "ERROR", 150, 40, 450, 160},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    simClearLog();
    bool framed = false;
    simSetInputHook([&] {
      // The outer outline of the window is drawn in the foreground colour.
      framed = simPixel(c.left + 20, c.top) == 1 && simPixel(c.left, c.bottom - 20) == 1 &&
               simPixel(c.right, c.top + 20) == 1 && simPixel(c.right - 20, c.bottom) == 1;
      queueKey("Enter");
      return true;
    });
    c.show();
    EXPECT_TRUE(framed);
    bool titled = false;
    for (const std::string& line : loggedTexts()) {
      // The size test keeps the subtraction below from wrapping around; the title is matched as
      // the end of a line, whatever position precedes it.
      if (line.size() > c.title.size() &&
          line.compare(line.size() - c.title.size(), c.title.size(), c.title) == 0) {
        titled = true;
      }
    }
    EXPECT_TRUE(titled) << simLog();
    ASSERT_TRUE(keyPending());
    static_cast<void>(kbdReadKey());
    simSetInputHook(nullptr);
  }
}

TEST_F(Boxes, OneKeyEndsTheFirstOfSeveralErrorBoxesAndStaysPending) {
  int waits = 0;
  simSetInputHook([&] {
    ++waits;
    queueKey("a");
    return true;
  });
  // The first box waits and gets 'a'; the other two find it still pending and close at once. The
  // message has exactly 27 characters, so it is drawn uncut.
  for (int i = 0; i < 3; ++i) showError("ERROR : unknown GLED-Object");
  EXPECT_EQ(1, waits);
  EXPECT_EQ(mainScreen, simScreen());
  int opened = 0;
  for (const std::string& line : loggedTexts()) {
    if (line == "gfxText 180 90 ERROR : unknown GLED-Object") ++opened;
  }
  EXPECT_EQ(3, opened);
  ASSERT_TRUE(keyPending());
  EXPECT_EQ('a', kbdReadKey() & 0xFF);
  EXPECT_EQ(0u, simQueuedEvents());
}

TEST_F(Boxes, AMessageTooLongForTheBoxIsCutAtItsFrame) {
  // Queued beforehand, so the box needs no hook to end its wait.
  queueKey("Enter");
  showError("This message is far too long for the error box");
  // The first 27 characters reach the inner frame.
  EXPECT_TRUE(logged("gfxText 180 90 This message is far too lon")) << simLog();
  EXPECT_EQ(mainScreen, simScreen());
}

}  // namespace
