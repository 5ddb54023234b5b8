/*
 * Plays scripted keys into dialogs drawn on a simulated screen and compares the answers, field
 * texts, pixels and cursor positions with expected ones. Most cases go through runScript, which
 * resets the state, opens a two-field dialog, queues the keys and gathers the outcome in a
 * DialogRun. Keys have to be waiting before the dialog starts, or be supplied by an input hook
 * while it waits, because runDialog returns only once it is answered. Other tests call
 * defineField, editField or drawDialogButtons directly to check layout, limits and the order of
 * device calls.
 */
#include "ui/dialog.h"

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "testing/screen.h"
#include "ui/bars.h"

namespace {

constexpr uint16_t OK_X = 480, OK_Y = 70, CANCEL_X = 480, CANCEL_Y = 110;
constexpr int16_t TEXT_X = 211;  // 40 + 11 + 10 x 16 label characters
// A field's box runs from y - 2 to y + 12, so these rows give 83 to 97 and 108 to 122, which do
// not touch.
constexpr int16_t FIELD1_Y = 85, FIELD2_Y = 110;

// A conversion dialog: the window, the dialog's key labels and two fields of 24 characters.
void openDialog() {
  initGraphics();
  drawTitleBar(" KALVEN");
  drawKeyBar(MAIN_LABELS);
  // ASSERT_EQ needs a void function and on failure leaves only this one, so a caller would go on
  // without any fields defined.
  ASSERT_EQ(0, openWindow(APP_WINDOW_SLOT, STYLE_DOUBLE, 30, 50, 600, 150, "Files to Convert"));
  // defineField sets neither rule nor colour, so the fields are drawn with the exclusive-or rule
  // and colour 1 that this call leaves.
  drawKeyBar(DIALOG_LABELS);
  defineField(1, FIELD_TEXT, 1, 40, FIELD1_Y, 24, "MEMO-File (.DOC)");
  // The trailing blank brings the label to 16 characters like the first one, so both texts start
  // at x = 211.
  defineField(2, FIELD_TEXT, 1, 40, FIELD2_Y, 24, "RTF-File (.RTF) ");
}

// The focus highlight shows just inside a button's frame.
bool buttonInverted(uint16_t bx, uint16_t by) { return simPixel(bx + 4, by + 4) == 1; }

struct DialogRun {
  uint16_t result;
  std::string text1, text2;
  bool okInverted, cancelInverted;
  std::vector<uint8_t> screen;
};

DialogRun runScript(const std::string& script, uint16_t fieldCount = 2) {
  // A case may run two scripts one after the other, so each run must begin from the same state for
  // their screens to be comparable.
  resetProgramState();
  openDialog();
  queueKeys(script);
  DialogRun run;
  run.result = runDialog(fieldCount, OK_X, OK_Y, CANCEL_X, CANCEL_Y);
  // A dialog that answers too early leaves keys in the queue, which the result and the texts alone
  // might not show.
  EXPECT_EQ(0u, simQueuedEvents()) << "keys left over";
  // The strings are copies. fieldText points into DialogFields, which the next run defines afresh.
  run.text1 = fieldText(1);
  run.text2 = fieldText(2);
  run.okInverted = buttonInverted(OK_X, OK_Y);
  run.cancelInverted = buttonInverted(CANCEL_X, CANCEL_Y);
  run.screen = simScreen();
  // The length is held three ways: the terminator, lengthByte and length. editField writes the
  // first two on each pass before it waits for a key, and runDialog copies the byte into length
  // afterwards.
  for (int n = 1; n <= 2; ++n) {
    const DialogField& f = DialogFields[n];
    EXPECT_EQ(std::strlen(fieldText(n)), f.length) << n;
    EXPECT_EQ(f.length, f.lengthByte) << n;
    EXPECT_LE(f.length, f.capacity) << n;
  }
  EXPECT_FALSE(simCursor().visible);
  return run;
}

using DialogTest = ToolkitTest;

TEST_F(DialogTest, FocusEditingAndResults) {
  struct Case {
    const char* script;
    uint16_t result;
    const char* text1;
    const char* text2;
    bool ok, cancel;         // which buttons show inverted at the end
    const char* sameScreen;  // a script that leaves the same screen, or none
  };
  // 30 characters against a capacity of 24: editField ignores the last six, y z 1 2 3 4, and draws
  // nothing for them, so the screen must equal that of typed24.
  const char* typed30 = "a b c d e f g h i j k l m n o p q r s t u v w x y z 1 2 3 4";
  const char* typed24 = "a b c d e f g h i j k l m n o p q r s t u v w x";
  // These need names of their own because the table keeps their c_str() pointers.
  const std::string over = std::string(typed30) + " Enter Enter";
  const std::string full = std::string(typed24) + " Enter Enter";
  // Left, Del or F1 carries no character, so editField returns, runDialog finds no meaning in the
  // scan code and edits the same field again from its kept length. ShiftTab moves on from a field,
  // where the scan code is compared, but does nothing on a button, where the character is. F10
  // inverts OK wherever the focus is, so from Cancel both buttons end inverted. The literal with
  // 7F is split because a hex escape would otherwise take the b as another digit.
  const Case cases[] = {
      // Enter moves on; in the last field it accepts.
      {"a b c Enter d e f Enter", DIALOG_OK, "abc", "def", true, false, nullptr},
      {"Enter Enter", DIALOG_OK, "", "", true, false, nullptr},
      // Tab: field 1, field 2, OK, Cancel, field 1 with its text kept.
      {"a b Tab Tab Tab Enter", DIALOG_CANCEL, "ab", "", false, true, nullptr},
      {"a b Tab Tab Tab Tab c Enter Enter", DIALOG_OK, "abc", "", true, false, nullptr},
      {"a ShiftTab b Enter", DIALOG_OK, "a", "b", true, false, nullptr},
      // F10 and F9 or Esc answer from any field.
      {"x F10", DIALOG_OK, "x", "", true, false, nullptr},
      {"x Tab y F10", DIALOG_OK, "x", "y", true, false, nullptr},
      {"x F9", DIALOG_CANCEL, "x", "", false, true, nullptr},
      {"x Esc", DIALOG_CANCEL, "x", "", false, true, nullptr},
      {"x Tab y Esc", DIALOG_CANCEL, "x", "y", false, true, nullptr},
      // On OK.
      {"Tab Tab Enter", DIALOG_OK, "", "", true, false, nullptr},
      {"Tab Tab Esc", DIALOG_CANCEL, "", "", true, false, nullptr},
      {"Tab Tab F9", DIALOG_CANCEL, "", "", true, false, nullptr},
      {"Tab Tab F10", DIALOG_OK, "", "", false, false, nullptr},  // inverted once more
      {"Tab Tab x Up Backspace ShiftTab Enter", DIALOG_OK, "", "", true, false, nullptr},
      // On Cancel.
      {"Tab Tab Tab Esc", DIALOG_CANCEL, "", "", false, true, nullptr},
      {"Tab Tab Tab F9", DIALOG_CANCEL, "", "", false, true, nullptr},
      {"Tab Tab Tab F10", DIALOG_OK, "", "", true, true, nullptr},
      {"Tab Tab Tab x Down Enter", DIALOG_CANCEL, "", "", false, true, nullptr},
      // Editing happens at the end only.
      {"a b Backspace Enter Enter", DIALOG_OK, "a", "", true, false, "a Enter Enter"},
      {"Backspace Backspace a Enter Enter", DIALOG_OK, "a", "", true, false, "a Enter Enter"},
      {"a b c Backspace Backspace Backspace Backspace d Enter Enter", DIALOG_OK, "d", "", true,
       false, "d Enter Enter"},
      {"a Left b Del c Home End Up Down Ins PgUp F1 Enter Enter", DIALOG_OK, "abc", "", true, false,
       "a b c Enter Enter"},
      {over.c_str(), DIALOG_OK, "abcdefghijklmnopqrstuvwx", "", true, false, full.c_str()},
      {"Space a Space Enter Enter", DIALOG_OK, " a ", "", true, false, nullptr},
      // Control characters other than Backspace, Tab, Enter and Esc are dropped, Ctrl+Enter too.
      {"a #01 #0A #1F #7F b Enter Enter", DIALOG_OK,
       "a\x7F"
       "b",
       "", true, false, nullptr},
      {"a #01 #0A #1F b Enter Enter", DIALOG_OK, "ab", "", true, false, "a b Enter Enter"},
      // The upper half of the character set is typed like letters.
      {"#82 #85 #A4 #E1 #FF Enter #8E Enter", DIALOG_OK, "\x82\x85\xA4\xE1\xFF", "\x8E", true,
       false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    const DialogRun run = runScript(c.script);
    EXPECT_EQ(c.result, run.result);
    EXPECT_EQ(c.text1, run.text1);
    EXPECT_EQ(c.text2, run.text2);
    EXPECT_EQ(c.ok, run.okInverted);
    EXPECT_EQ(c.cancel, run.cancelInverted);
    // The second script runs after the first screen was copied into run. An empty difference shows
    // that erased or refused characters left no pixels behind.
    if (c.sameScreen != nullptr) {
      EXPECT_EQ(PixelBox{}, changedPixels(runScript(c.sameScreen).screen, run.screen));
    }
  }
}

// With one field, or none, the focus goes from field 1 to the buttons; field 2 is never edited.
TEST_F(DialogTest, OneFieldOrNoneLeadsFromFieldOneToTheButtons) {
  struct Case {
    const char* script;
    uint16_t result;
    const char* text1;
    bool ok, cancel;
  };
  // With one field, OK is focus 2 and Cancel focus 3. In the last case the four Tabs go to OK,
  // Cancel, field 1 and OK again, and F10 then inverts OK a second time, so neither button shows
  // inverted.
  const Case cases[] = {
      {"a Enter", DIALOG_OK, "a", true, false},
      {"a Tab Esc", DIALOG_CANCEL, "a", true, false},
      {"Tab Tab Enter", DIALOG_CANCEL, "", false, true},
      {"Tab Tab Tab b Enter", DIALOG_OK, "b", true, false},
      {"a Tab Tab Tab Tab F10", DIALOG_OK, "a", false, false},
  };
  // runDialog raises a count of 0 to 1, so both counts must give the same results.
  for (const uint16_t count : {1, 0}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.script) + " with fields: " + std::to_string(count));
      const DialogRun run = runScript(c.script, count);
      EXPECT_EQ(c.result, run.result);
      EXPECT_EQ(c.text1, run.text1);
      EXPECT_EQ("", run.text2);
      EXPECT_EQ(c.ok, run.okInverted);
      EXPECT_EQ(c.cancel, run.cancelInverted);
    }
  }
}

TEST_F(DialogTest, FieldsAreDefinedEmptyWithTheirBoxes) {
  const PixelBox label = inkBox(FONT_10X11, "MEMO-File (.DOC)");
  initGraphics();
  defineField(1, FIELD_TEXT, 1, 40, 85, 24, "MEMO-File (.DOC)");
  defineField(2, FIELD_TEXT, 0, 40, 110, 24, "RTF-File (.RTF) ");
  const DialogField& f = DialogFields[1];
  EXPECT_EQ(FIELD_TEXT, f.kind);
  EXPECT_EQ(TEXT_X, f.x);
  EXPECT_EQ(85, f.y);
  EXPECT_EQ(24, f.capacity);
  EXPECT_EQ(0, f.length);
  EXPECT_STREQ("", fieldText(1));
  EXPECT_EQ(LINE_SOLID, Drawing.lineStyle);
  EXPECT_EQ(FONT_10X11, Drawing.fontCode);
  // The 16 label cells end at x = 199, so this region holds the whole label and stops short of the
  // box at 208.
  EXPECT_EQ(shifted(label, 40, 85), pixelsOf(1, 0, 80, 199, 99));
  // Field 1's box, x 208 to 462 and y 83 to 97, dotted; field 2's solid.
  EXPECT_EQ(".#.#.#.#.#\n", simPicture(208, 83, 217, 83));  // every other pixel
  // The edge is 255 pixels long and starts with a dark one, so the odd offsets 1 to 253 are lit,
  // which makes 127.
  EXPECT_EQ(127, countPixels(208, 83, 462, 83, 1));
  EXPECT_EQ(0, countPixels(208, 108, 462, 108, 0));
  EXPECT_EQ(0, countPixels(208, 122, 462, 122, 0));
  EXPECT_EQ(0, countPixels(208, 108, 208, 122, 0));
  EXPECT_EQ(0, countPixels(462, 108, 462, 122, 0));
  EXPECT_EQ(0, countPixels(463, 80, 639, 199, 1));
  EXPECT_EQ(0, countPixels(209, 84, 461, 96, 1));  // the inside is clear

  // Defining a field again empties it.
  DialogFields[1].length = 3;
  // Four bytes, so that the terminator is copied with the letters.
  std::memcpy(DialogFields[1].text, "abc", 4);
  defineField(1, FIELD_TEXT, 1, 40, 85, 24, "MEMO-File (.DOC)");
  EXPECT_STREQ("", fieldText(1));
  EXPECT_EQ(0, DialogFields[1].length);
}

TEST_F(DialogTest, CapacityIsKeptWithinTheRecord) {
  initGraphics();
  // 62 characters and the terminator fill the 63 bytes of text, so the 200 asked for here is cut
  // to 62.
  defineField(3, FIELD_TEXT, 0, 10, 20, 200, "x");
  EXPECT_EQ(FIELD_MAX_CAPACITY, DialogFields[3].capacity);
  std::string many;
  for (int i = 0; i < 70; ++i) many += "z ";
  queueKeys(many + "Enter");
  // 1Ch is the scan code of Enter. Of the 70 characters typed, the last eight find the field full
  // and are dropped.
  EXPECT_EQ(0x1C, editField(DialogFields[3].x, DialogFields[3].y, DialogFields[3].capacity, 0,
                            &DialogFields[3].lengthByte));
  EXPECT_EQ(std::string(FIELD_MAX_CAPACITY, 'z'), fieldText(3));
}

TEST_F(DialogTest, ButtonsAreFramedWithTheirCornersCut) {
  const PixelBox ok = inkBox(FONT_10X11, "OK");
  const PixelBox cancel = inkBox(FONT_10X11, "Cancel");
  initGraphics();
  selectFont(FONT_10X11);
  drawDialogButtons(OK_X, OK_Y, CANCEL_X, CANCEL_Y);
  for (auto [bx, by] : {std::pair<int, int>{OK_X, OK_Y}, {CANCEL_X, CANCEL_Y}}) {
    SCOPED_TRACE(by);
    // The width and height are offsets to the last column and row, so a button covers 81 by 26
    // pixels.
    const int x2 = bx + 80, y2 = by + 25;
    for (auto [x, y] : {std::pair<int, int>{bx, by}, {x2, by}, {bx, y2}, {x2, y2}}) {
      EXPECT_EQ(0, simPixel(x, y)) << x << "," << y;
    }
    // Three outlines, then the clear inside.
    EXPECT_EQ(0, countPixels(bx + 1, by, x2 - 1, by + 2, 0));
    // The ranges along the edges leave out the corner pixels, which drawDialogButtons plots in
    // colour 0 after drawing the frames.
    EXPECT_EQ(0, countPixels(bx + 1, y2 - 2, x2 - 1, y2, 0));
    EXPECT_EQ(0, countPixels(bx, by + 1, bx + 2, y2 - 1, 0));
    EXPECT_EQ(0, countPixels(x2 - 2, by + 1, x2, y2 - 1, 0));
    EXPECT_EQ(0, simPixel(bx + 3, by + 3));
  }
  EXPECT_EQ(shifted(ok, OK_X + 29, OK_Y + 8),
            pixelsOf(1, OK_X + 3, OK_Y + 3, OK_X + 77, OK_Y + 22));
  EXPECT_EQ(shifted(cancel, CANCEL_X + 11, CANCEL_Y + 8),
            pixelsOf(1, CANCEL_X + 3, CANCEL_Y + 3, CANCEL_X + 77, CANCEL_Y + 22));
  // The corners are cut in colour 0. Colour 1 has to be back afterwards, or text typed into the
  // fields would be drawn in the background colour.
  EXPECT_EQ(1, Drawing.color);
  EXPECT_EQ(RULE_NORMAL, Drawing.rule);
}

TEST_F(DialogTest, CursorStandsJustLeftOfTheNextCell) {
  openDialog();
  // One key each time the dialog waits; the cursor is noted at every wait.
  const std::vector<std::string> keys = {"a",   "b",   "Backspace", "Tab",   "c",    "Left",
                                         "Tab", "Tab", "Tab",       "Enter", "Enter"};
  size_t next = 0;
  std::vector<std::string> seen;
  PixelBox firstCursor;
  simSetInputHook([&]() {
    const SimCursor cur = simCursor();
    seen.push_back(cur.visible ? std::to_string(cur.x) + "," + std::to_string(cur.y) : "off");
    if (next == 0) firstCursor = changedPixels(simScreen(), simDisplay());
    // The test for the end comes after the note, so one wait too many would add a twelfth entry to
    // seen and fail the comparison.
    if (next == keys.size()) return false;
    queueKey(keys[next++]);
    return true;
  });
  EXPECT_EQ(DIALOG_OK, runDialog(2, OK_X, OK_Y, CANCEL_X, CANCEL_Y));
  // The hook refers to local variables of this test, so it is removed before they go out of scope.
  simSetInputHook(nullptr);
  // Each entry is the cursor before the key of the same index is read. Its x is 211 + 10 x length
  // - 2, so 209 for an empty field and 219 after one character.
  const std::vector<std::string> expected = {
      "209,85",   // empty field 1
      "219,85",   // after a
      "229,85",   // after b
      "219,85",   // after Backspace
      "209,110",  // field 2
      "219,110",  // after c
      "219,110",  // Left ended the edit: the same field again
      "off",      // on OK
      "off",      // on Cancel
      "219,85",   // field 1 again, after its a
      "219,110",  // field 2 again
  };
  EXPECT_EQ(expected, seen);
  // The cursor is a block 5 pixels wide and 11 high, 4 pixels right of its position.
  EXPECT_EQ(fullBox(213, 85, 217, 95), firstCursor);
  EXPECT_FALSE(simCursor().visible);
}

TEST_F(DialogTest, EditFieldPlacesTheCursorInItsOrder) {
  initGraphics();
  defineField(1, FIELD_TEXT, 1, 40, 85, 24, "MEMO-File (.DOC)");
  queueKeys("a #01 Tab");
  // Drops the calls made by initGraphics and defineField, so the log holds those of editField
  // alone.
  simClearLog();
  DialogField& f = DialogFields[1];
  EXPECT_EQ(0x0F, editField(f.x, f.y, f.capacity, f.length, &f.lengthByte));
  // The 01h key is dropped in the inner loop, so no cursor calls stand between its read and the
  // next one. The font, rule, colour, position and line style calls after each read come from
  // readKey. Tab turns the cursor off twice, once in its own branch and once after the loop.
  EXPECT_EQ(
      "gfxSetRule 8\n"
      "cursorSetShape\ncursorConfigure 9\ncursorOn\ncursorMove 209 85\ncursorShow\n"
      "kbdReadKey 0x1E61\n"
      "gfxFindFont 0x0A0B\ngfxSetFont 0x0A0B\ngfxSetRule 8\ngfxSetColor 1\ngfxMoveTo 208 83\n"
      "gfxSetLineStyle 0xFFFF\n"
      "gfxText 211 85 a\n"
      "cursorSetShape\ncursorConfigure 9\ncursorOn\ncursorMove 219 85\ncursorShow\n"
      "kbdReadKey 0x1E01\n"
      "gfxFindFont 0x0A0B\ngfxSetFont 0x0A0B\ngfxSetRule 8\ngfxSetColor 1\ngfxMoveTo 208 83\n"
      "gfxSetLineStyle 0xFFFF\n"
      "kbdReadKey 0x0F09\n"
      "gfxFindFont 0x0A0B\ngfxSetFont 0x0A0B\ngfxSetRule 8\ngfxSetColor 1\ngfxMoveTo 208 83\n"
      "gfxSetLineStyle 0xFFFF\n"
      "cursorOff\ncursorOff\n",
      simLog());
  EXPECT_EQ(1, f.lengthByte);
  EXPECT_STREQ("a", fieldText(1));
}

TEST_F(DialogTest, DialogPicture) {
  openDialog();
  queueKeys("k a l v e n . d o c Enter");
  std::string picture;
  simSetInputHook([&]() {
    // The hook first runs when the queued keys are used up, with the text in field 1 and the focus
    // in field 2. It takes the picture there and then queues the Enter that accepts the dialog.
    if (picture.empty()) {
      picture = takePicture("dialog");
      queueKeys("Enter");
      return true;
    }
    return false;
  });
  EXPECT_EQ(DIALOG_OK, runDialog(2, OK_X, OK_Y, CANCEL_X, CANCEL_Y));
  simSetInputHook(nullptr);
  expectGoldenPicture("dialog", picture);
}

}  // namespace
