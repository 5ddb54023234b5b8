#include "ui/event.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "testing/screen.h"
#include "ui/bars.h"

namespace {

constexpr uint16_t MENU_COUNT = 3;
constexpr MenuCode END_OF_SCRIPT = 0x141;  // F7, which the scripts leave alone

class EventTest : public ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    initGraphics();
    drawTitleBar(" KALVEN");
    drawKeyBar(MAIN_LABELS);
  }
  void TearDown() override {
    simSetInputHook(nullptr);
    ToolkitTest::TearDown();
  }
};

// Where the highlight of title k and of item j shows: just inside the top-left corner of the
// inverted box, away from the letters.
constexpr int16_t TITLE_PROBE_X[3] = {2, 92, 152};

std::string menuSummary() {
  if (!Menu.barShown) return "closed";
  // What the screen shows must agree with the state.
  for (int k = 1; k <= 3; ++k) {
    EXPECT_EQ(k == Menu.currentMenu, simPixel(TITLE_PROBE_X[k - 1], 11) == 1) << "title " << k;
  }
  std::string s = "bar m" + std::to_string(Menu.currentMenu);
  if (!Menu.pullDownOpen) return s;
  for (int j = 1; j <= Menu.itemCount; ++j) {
    EXPECT_EQ(j == Menu.currentItem, simPixel(Menu.pullDownLeft + 2, 30 + 16 * (j - 1)) == 1)
        << "item " << j;
  }
  return "pull m" + std::to_string(Menu.currentMenu) + " i" + std::to_string(Menu.currentItem) +
         "/" + std::to_string(Menu.itemCount);
}

std::vector<std::string> splitChunks(const std::string& script) {
  std::vector<std::string> chunks;
  std::string chunk;
  std::istringstream in(script);
  while (std::getline(in, chunk, '|')) chunks.push_back(chunk);
  return chunks;
}

// Queues one chunk of a script; "!nomem" makes the next window allocation fail.
void queueChunk(const std::string& chunk) {
  std::istringstream in(chunk);
  std::string token;
  while (in >> token) {
    if (token == "!nomem") {
      WindowAllocationFailures = 1;
    } else {
      queueKey(token);
    }
  }
}

struct Outcome {
  std::string events;  // what nextEvent returned, in hex
  std::string states;  // the menu after each chunk of the script
};

// Runs the main loop's calls of nextEvent over a script whose chunks, separated by '|', are
// fed one at a time whenever the program waits for input; after each chunk the menu's state is
// noted. At the end the menus are closed with Esc and F7 ends the run.
Outcome runScript(const std::string& script) {
  const std::vector<std::string> chunks = splitChunks(script);
  size_t next = 0;
  bool finished = false;
  Outcome out;
  simSetInputHook([&]() {
    if (finished) return false;
    if (next > 0) out.states += (next > 1 ? " | " : "") + menuSummary();
    if (next < chunks.size()) {
      queueChunk(chunks[next++]);
      return true;
    }
    WindowAllocationFailures = 0;
    if (Menu.pullDownOpen) queueKeys("Esc");
    if (Menu.barShown) queueKeys("Esc");
    queueKeys("F7");
    finished = true;
    return true;
  });
  for (int guard = 0; guard < 100; ++guard) {
    const MenuCode code = nextEvent(MENU_COUNT);
    if (finished && code == END_OF_SCRIPT && simQueuedEvents() == 0) break;
    char text[16];
    std::snprintf(text, sizeof text, "%s0x%X", out.events.empty() ? "" : " ", code);
    out.events += text;
  }
  simSetInputHook(nullptr);
  return out;
}

// For the runs that end the program: shows how it left the palmtop.
void reportExit() {
  const std::vector<uint8_t> calls = simService61Calls();
  std::fprintf(stderr, "service61 %X mode %u\n", calls.empty() ? 0 : calls.back(), simMode());
}

TEST_F(EventTest, MenuMachineFollowsItsKeySummary) {
  struct Case {
    const char* script;
    const char* events;
    const char* states;
  };
  const Case cases[] = {
      // Opening and closing the bar by the raw keys.
      {"Menu", "", "bar m1"},
      {"Menu | Esc", "", "bar m1 | closed"},  // nextEvent keeps waiting
      {"Menu | Alt", "", "bar m1 | closed"},
      {"Alt | Alt", "", "bar m1 | closed"},
      {"Menu | Menu", "", "bar m1 | bar m1"},
      {"Menu Down | Esc", "", "pull m1 i1/2 | bar m1"},
      {"Menu Down | Alt", "", "pull m1 i1/2 | pull m1 i1/2"},
      // A held Esc acts once: the pull-down closes, the bar stays.
      {"Menu Down | +Esc | -Esc", "", "pull m1 i1/2 | bar m1 | bar m1"},
      // Alt held while C is pressed opens the bar and chooses nothing; C after it opens Convert.
      {"+Alt | c -Alt | c", "", "bar m1 | bar m1 | pull m1 i1/2"},
      // Titles, wrapping both ways.
      {"Menu | Right | Right | Right", "", "bar m1 | bar m2 | bar m3 | bar m1"},
      {"Menu | Left | Left", "", "bar m1 | bar m3 | bar m2"},
      {"Menu | Up", "", "bar m1 | bar m1"},
      // Items, wrapping both ways.
      {"Menu Down | Down | Down", "", "pull m1 i1/2 | pull m1 i2/2 | pull m1 i1/2"},
      {"Menu Down | Up | Up", "", "pull m1 i1/2 | pull m1 i2/2 | pull m1 i1/2"},
      {"Menu | Down Down Enter", "0x12", "bar m1 | closed"},
      {"Menu | Enter | Enter", "0x11", "bar m1 | pull m1 i1/2 | closed"},
      // Right and Left replace the pull-down by the neighbour's, first item highlighted.
      {"Menu Down Down | Right", "", "pull m1 i2/2 | pull m2 i1/0"},
      {"Menu Down Down | Left", "", "pull m1 i2/2 | pull m3 i1/2"},
      {"Menu Down | Right | Enter", "0x21", "pull m1 i1/2 | pull m2 i1/0 | closed"},
      {"Menu Down | Right Right Down | Enter", "0x32", "pull m1 i1/2 | pull m3 i2/2 | closed"},
      // The item-less Quit menu: chosen at once by Down, shown empty by Enter.
      {"Menu Right | Down", "0x21", "bar m2 | closed"},
      {"Menu Right | Enter | Down | Up | Enter", "0x21",
       "bar m2 | pull m2 i1/0 | pull m2 i1/0 | pull m2 i1/0 | closed"},
      // Hot letters in either case.
      {"Menu | c | d", "0x11", "bar m1 | pull m1 i1/2 | closed"},
      {"Menu | C | R", "0x12", "bar m1 | pull m1 i1/2 | closed"},
      {"Menu | q", "0x21", "bar m1 | closed"},
      {"Menu | Q", "0x21", "bar m1 | closed"},
      {"Menu | H | A", "0x32", "bar m1 | pull m3 i1/2 | closed"},
      {"Menu | h | h", "0x31", "bar m1 | pull m3 i1/2 | closed"},
      {"Menu | d | x", "", "bar m1 | bar m1 | bar m1"},  // item letters need a pull-down
      {"Menu c | q | h", "", "pull m1 i1/2 | pull m1 i1/2 | pull m1 i1/2"},  // titles need none
      // Keys without a meaning are consumed.
      {"Menu | F1 Tab Space 7 | Down", "", "bar m1 | bar m1 | pull m1 i1/2"},
      // With the bar closed every key comes as 0x100 plus its scan code; codes one at a time.
      {"a | A | F1 | F8 Enter", "0x11E 0x11E 0x13B 0x142 0x11C",
       "closed | closed | closed | closed"},
      {"Menu q | F2 | Menu c d", "0x21 0x13C 0x11", "closed | closed | closed"},
      // A window that cannot be opened leaves the state as it was and ignores the key.
      {"!nomem Menu | Down", "0x150", "closed | closed"},
      {"!nomem Alt | Menu", "", "closed | bar m1"},
      {"Menu | !nomem Down | Down", "", "bar m1 | bar m1 | pull m1 i1/2"},
      {"Menu | !nomem Enter | c", "", "bar m1 | bar m1 | pull m1 i1/2"},
      {"Menu | !nomem h | a", "", "bar m1 | bar m3 | bar m3"},
      {"Menu Right | !nomem Down | Enter", "", "bar m2 | bar m2 | pull m2 i1/0"},
      {"Menu Down | !nomem Right | Down", "0x21", "pull m1 i1/2 | bar m2 | closed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    resetProgramState();
    initGraphics();
    drawTitleBar(" KALVEN");
    drawKeyBar(MAIN_LABELS);
    const std::vector<uint8_t> before = simScreen();
    const Outcome out = runScript(c.script);
    EXPECT_EQ(c.events, out.events);
    EXPECT_EQ(c.states, out.states);
    // Every window closed again and the screen is as it was.
    EXPECT_EQ(PixelBox{}, changedPixels(before, simScreen()));
    for (const WindowSlot& slot : WindowSlots) EXPECT_FALSE(slot.savedImage);
  }
}

TEST_F(EventTest, EscWithNoMenuEndsTheProgram) {
  struct Case {
    const char* script;
    bool readFirst;  // a dialog took the keystroke of the held Esc
  };
  const Case cases[] = {
      {"Esc", false},
      {"Menu Esc Esc", false},
      {"Menu Down Esc Esc Esc", false},
      {"+Esc", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    EXPECT_EXIT(
        {
          std::atexit(reportExit);
          queueKeys(c.script);
          if (c.readFirst) readKey();
          for (;;) nextEvent(MENU_COUNT);
        },
        testing::ExitedWithCode(0), "service61 60 mode 3");
  }
}

TEST_F(EventTest, QuitProgramLeavesGraphicsAndExitsWithItsStatus) {
  EXPECT_EXIT(
      {
        std::atexit(reportExit);
        quitProgram(5);
      },
      testing::ExitedWithCode(5), "service61 60 mode 3");
}

TEST_F(EventTest, KeyWordsAreStoredAndTheStateIsSentAgain) {
  simPushKey(0x3B, 0);
  simClearLog();
  EXPECT_EQ(0x13B, nextEvent(MENU_COUNT));
  EXPECT_EQ(0x3B, LastKeyScan);
  EXPECT_EQ(0, LastKeyChar);
  const std::string& log = simLog();
  const size_t read = log.find("kbdReadKey 0x3B00\n");
  ASSERT_NE(std::string::npos, read);
  // The whole drawing state follows the read.
  EXPECT_EQ(
      "kbdReadKey 0x3B00\ngfxFindFont 0x0A0B\ngfxSetFont 0x0A0B\ngfxSetRule 3\ngfxSetColor 1\n"
      "gfxMoveTo 579 190\ngfxSetLineStyle 0xFFFF\n",
      log.substr(read));
}

TEST_F(EventTest, ChosenCodeIsReturnedByOneStepOnly) {
  queueKeys("Menu Down Down Enter");
  simPushKey(0x42, 0);  // F8, read only once the bar is closed
  EXPECT_EQ(0x12, nextEvent(MENU_COUNT));
  EXPECT_EQ(0, menuStep(MENU_COUNT));
  EXPECT_EQ(0x142, nextEvent(MENU_COUNT));
}

}  // namespace
