/*
 * Stands in for a palmtop's graphics, text cursor and keyboard, so that a program written for the
 * device can run and be inspected without it. Drawing calls change a 640 by 200 picture held in
 * one global state, note a line in the log and raise a version number when the visible result may
 * have changed. Keys are queued by the simulation's own calls and take effect later, when the
 * program reads or polls the keyboard and takeEvent moves the next event into the keystroke buffer
 * and the port value. When the queue is empty an input hook may supply more, and without any the
 * run is ended. The state is shared without locking, so the calls belong on one thread.
 */
#include "sim/platform_sim.h"

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <utility>

#include "sim/platform_sim_cp850.h"
#include "sim/platform_sim_font.h"

namespace {

constexpr int WIDTH = 640;
constexpr int HEIGHT = 200;
constexpr uint8_t MODE_GRAPHICS = 6;
constexpr uint8_t MODE_TEXT = 3;
constexpr uint8_t RULE_EXCLUSIVE_OR = 3;
constexpr uint8_t RULE_WHOLE_CELLS = 8;
constexpr uint8_t KIND_OUTLINE = 0;
constexpr uint8_t KIND_SOLID = 1;
constexpr uint8_t KIND_PATTERN = 2;
// Set in the port value when a key is let go, clear while it is down. Make codes must therefore
// stay below 0x80.
constexpr uint8_t RELEASE_BIT = 0x80;
constexpr uint8_t PORT_AT_POWER_ON = 0x80;
constexpr uint8_t ALT_MAKE = 0x38;
// A tapped key has no release event of its own: after this many port reads its make code turns
// into the release code, so that a program polling the port sees both.
constexpr int TAP_PORT_READS = 3;
constexpr int IMAGE_HEAD_BYTES = 10;
constexpr PalmIdentity PALMTOP_IDENTITY = {PALMTOP_SIGNATURE, PALMTOP_MAX_VERSION, 0};
// FontRef values carry the font code in their low word and this mark above it.
constexpr FontRef FONT_REF_MARK = 0x10000;

enum SimEventKind : uint8_t { EVENT_TAP, EVENT_PRESS, EVENT_RELEASE };

struct SimEvent {
  SimEventKind kind;
  SimKey key;
};

// Everything the simulation remembers stands here with its starting value, so that simReset can
// restore it all by one assignment. State kept elsewhere would survive a reset.
struct SimState {
  uint8_t mode = MODE_TEXT;
  // One byte for a pixel, row by row, holding 0 or 1. The exclusive-or rule and the packing into
  // bits rely on no other value getting in.
  std::array<uint8_t, WIDTH * HEIGHT> screen{};
  uint64_t version = 0;
  uint8_t color = 1;
  uint8_t rule = 0;
  uint16_t lineStyle = 0xFFFF;
  std::array<uint8_t, 8> pattern{};
  int16_t penX = 0;
  int16_t penY = 0;
  // 0 until gfxSetFont has accepted a font; gfxText then draws with font 0x0808.
  uint16_t font = 0;

  CursorShape cursorShape{};
  bool cursorOn = false;
  bool cursorShown = false;
  int16_t cursorX = 0;
  int16_t cursorY = 0;

  PalmIdentity identity = PALMTOP_IDENTITY;
  std::vector<uint8_t> service61;
  std::string log;
  bool logging = true;

  std::deque<SimEvent> queue;
  std::deque<uint16_t> buffer;  // the BIOS keystroke buffer
  // The starting value has the release bit set, so port reads before the first event count as no
  // held key and take nothing from the queue.
  uint8_t port = PORT_AT_POWER_ON;
  int tapReadsLeft = 0;         // port reads that still show a tap's make code
  bool tapLetGoOnDraw = false;  // the tap ends at the next drawing call
  uint8_t tapMake = 0;
  std::vector<uint8_t> held;  // make codes of pressed keys
  int heldReads = 0;          // port reads since the last event was taken
  std::function<bool()> inputHook;
  std::function<void()> outOfInput;
};

SimState Sim;

void logLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A line longer than 639 characters is cut by vsnprintf, not overrun. With logging off nothing is
// formatted at all.
void logLine(const char* format, ...) {
  if (!Sim.logging) return;
  char line[640];  // a whole line of text and more
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  Sim.log += line;
  Sim.log += '\n';
}

// Every call that changes what a person sees.
void noteDrawing() {
  ++Sim.version;
  // A tap that answered a blocking read ends as soon as the program draws something: the drawing
  // shows that it has acted on the key, so a later port read finds the key let go even if the make
  // code was not read three times.
  if (Sim.tapReadsLeft > 0 && Sim.tapLetGoOnDraw) {
    Sim.tapReadsLeft = 0;
    Sim.port = RELEASE_BIT | Sim.tapMake;
  }
}

bool onScreen(int x, int y) { return x >= 0 && x < WIDTH && y >= 0 && y < HEIGHT; }

// One pixel in the current colour under the current rule.
void paint(int x, int y) {
  // Clipping happens here for each pixel, so lines and outlines may run off the screen without a
  // check of their own.
  if (!onScreen(x, y)) return;
  uint8_t& pixel = Sim.screen[y * WIDTH + x];
  if (Sim.rule == RULE_EXCLUSIVE_OR) {
    pixel ^= Sim.color;
  } else {
    pixel = Sim.color;
  }
}

void setPixel(int x, int y, uint8_t value) {
  if (onScreen(x, y)) Sim.screen[y * WIDTH + x] = value;
}

// Pixels of a styled line are counted from its start, bit 15 of the style first.
bool styleDraws(uint32_t step) { return (Sim.lineStyle >> (15 - step % 16)) & 1; }

// Bresenham's line, both ends included. From (0,0) to (3,1) dx is 3, dy is -1 and error starts at
// 2; the pixels are (0,0), (1,0), (2,1) and (3,1). The end test stands after the paint, so a line
// of no length still gives one pixel.
void drawLine(int x1, int y1, int x2, int y2) {
  const int dx = std::abs(x2 - x1);
  const int dy = -std::abs(y2 - y1);
  const int sx = x1 < x2 ? 1 : -1;
  const int sy = y1 < y2 ? 1 : -1;
  int error = dx + dy;
  int x = x1;
  int y = y1;
  for (uint32_t step = 0;; ++step) {
    if (styleDraws(step)) paint(x, y);
    if (x == x2 && y == y2) break;
    // Both tests below must use the error as it was before either changed it. When both hold, the
    // step is diagonal.
    const int twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      x += sx;
    }
    if (twice <= dx) {
      error += dx;
      y += sy;
    }
  }
}

// The edges traced clockwise from the top-left corner, each pixel once.
void drawOutline(int left, int top, int right, int bottom) {
  // One counter runs through all four edges, so a dashed style continues round the corners instead
  // of starting afresh on each side.
  uint32_t step = 0;
  auto at = [&step](int x, int y) {
    if (styleDraws(step++)) paint(x, y);
  };
  for (int x = left; x <= right; ++x) at(x, top);
  for (int y = top + 1; y <= bottom; ++y) at(right, y);
  // A rectangle one row high has its only row drawn already. Going back over it would erase it
  // under the exclusive-or rule; the test for the left edge does the same for one column.
  if (bottom > top) {
    for (int x = right - 1; x >= left; --x) at(x, bottom);
  }
  if (right > left) {
    for (int y = bottom - 1; y > top; --y) at(left, y);
  }
}

void fillArea(int left, int top, int right, int bottom, bool patterned) {
  // Cutting the area to the screen first keeps the loops short and the coordinates from being
  // negative, which the remainders by 8 below depend on.
  const int x1 = std::max(left, 0);
  const int x2 = std::min(right, WIDTH - 1);
  const int y1 = std::max(top, 0);
  const int y2 = std::min(bottom, HEIGHT - 1);
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x) {
      // The pattern is tied to screen coordinates, not to the area's corner, so neighbouring fills
      // join without a seam. Bit 7 is the leftmost: x = 10 tests bit 5 of its row's byte.
      if (!patterned || ((Sim.pattern[y % 8] >> (7 - x % 8)) & 1)) paint(x, y);
    }
  }
}

[[noreturn]] void runOutOfInput() {
  // The handler may leave by its own means, such as an exception. If it returns, the program is
  // aborted, since its caller has no input to go on with.
  if (Sim.outOfInput) Sim.outOfInput();
  std::fputs("simulated palmtop: the program waits for input and none is left\n", stderr);
  std::abort();
}

bool isHeld(uint8_t make) {
  return std::find(Sim.held.begin(), Sim.held.end(), make) != Sim.held.end();
}

// For 'a' the word is 0x1E61, scan code above character; with Alt held it is 0x1E00. A key without
// a keystroke still adds a word, 0, so a kbdReadKey that waits returns for it as well.
void bufferKeystroke(const SimKey& key) {
  uint16_t word = 0;
  if (key.hasKeystroke) {
    const uint8_t character = isHeld(ALT_MAKE) ? 0 : key.character;
    word = static_cast<uint16_t>(key.scan << 8 | character);
  }
  Sim.buffer.push_back(word);
}

// Takes the next input event; blocking tells a kbdReadKey waiting for a keystroke from a
// program that polls.
void takeEvent(bool blocking) {
  while (Sim.queue.empty()) {
    // The hook is asked again until the queue has an event, so one that returns true without
    // queueing anything keeps the program here. Returning false means that no more input will
    // come.
    if (!Sim.inputHook || !Sim.inputHook()) runOutOfInput();
  }
  const SimEvent event = Sim.queue.front();
  Sim.queue.pop_front();
  Sim.heldReads = 0;
  // A new event cuts short a tap whose make code was still being shown; its release code is then
  // not seen at the port.
  Sim.tapReadsLeft = 0;
  const uint8_t make = event.key.make;
  switch (event.kind) {
    case EVENT_TAP:
      bufferKeystroke(event.key);
      Sim.port = make;
      Sim.tapReadsLeft = TAP_PORT_READS;
      // Only a blocking read makes the tap end on drawing. A program that polls may draw between
      // two polls without having noticed the key.
      Sim.tapLetGoOnDraw = blocking && event.key.hasKeystroke;
      Sim.tapMake = make;
      break;
    case EVENT_PRESS:
      bufferKeystroke(event.key);
      Sim.port = make;
      // A second press of a key already down acts as key repeat: it buffers another keystroke, but
      // the key is listed once.
      if (!isHeld(make)) Sim.held.push_back(make);
      break;
    case EVENT_RELEASE:
      // A release puts nothing into the keystroke buffer, so kbdReadKey goes on to the next event
      // and keyPending may still answer false.
      Sim.port = RELEASE_BIT | make;
      Sim.held.erase(std::remove(Sim.held.begin(), Sim.held.end(), make), Sim.held.end());
      break;
  }
}

// Port, buffer and held keys stay as they are until takeEvent reaches the event, so a whole
// sequence can be queued before the program runs.
void queueEvent(SimEventKind kind, const SimKey& key) { Sim.queue.push_back({kind, key}); }

struct NamedKey {
  const char* name;
  uint8_t character;
  uint8_t scan;
  uint8_t make;
  bool hasKeystroke;
};
//  name         char  scan  make  keystroke
constexpr NamedKey NAMED_KEYS[] = {
    {"F1", 0x00, 0x3B, 0x3B, true},        {"F2", 0x00, 0x3C, 0x3C, true},
    {"F3", 0x00, 0x3D, 0x3D, true},        {"F4", 0x00, 0x3E, 0x3E, true},
    {"F5", 0x00, 0x3F, 0x3F, true},        {"F6", 0x00, 0x40, 0x40, true},
    {"F7", 0x00, 0x41, 0x41, true},        {"F8", 0x00, 0x42, 0x42, true},
    {"F9", 0x00, 0x43, 0x43, true},        {"F10", 0x00, 0x44, 0x44, true},
    {"Esc", 0x1B, 0x01, 0x01, true},       {"Enter", 0x0D, 0x1C, 0x1C, true},
    {"Tab", 0x09, 0x0F, 0x0F, true},       {"ShiftTab", 0x00, 0x0F, 0x0F, true},
    {"Backspace", 0x08, 0x0E, 0x0E, true}, {"Space", 0x20, 0x39, 0x39, true},
    {"Up", 0x00, 0x48, 0x48, true},        {"Down", 0x00, 0x50, 0x50, true},
    {"Left", 0x00, 0x4B, 0x4B, true},      {"Right", 0x00, 0x4D, 0x4D, true},
    {"Ins", 0x00, 0x52, 0x52, true},       {"Del", 0x00, 0x53, 0x53, true},
    {"Home", 0x00, 0x47, 0x47, true},      {"End", 0x00, 0x4F, 0x4F, true},
    {"PgUp", 0x00, 0x49, 0x49, true},      {"PgDn", 0x00, 0x51, 0x51, true},
    {"Alt", 0x00, 0x00, 0x38, false},      {"Menu", 0x00, 0x00, 0x7A, false},
};

// Scan codes of the printable ASCII characters on the US layout, 0x20 to 0x7F.
constexpr std::array<uint8_t, 96> ASCII_SCANS = {
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28,
    0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35,  // 2_
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,
    0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35,  // 3_
    0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // 4_
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C,  // 5_
    0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // 6_
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29, 0x0E,  // 7_
};

// Scan codes of Ctrl with a key, for the control characters 0x00 to 0x1F.
constexpr std::array<uint8_t, 32> CONTROL_SCANS = {
    0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,
    0x0E, 0x0F, 0x1C, 0x25, 0x26, 0x1C, 0x31, 0x18,  // 0_
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,
    0x2D, 0x15, 0x2C, 0x01, 0x2B, 0x1B, 0x07, 0x0C,  // 1_
};

// Ignores case for the ASCII letters alone, whatever the locale: "pgup" finds "PgUp".
bool sameName(const std::string& a, const char* b) {
  if (a.size() != std::strlen(b)) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace

// ---- Graphics services ----

void gfxSetMode(uint8_t mode) {
  logLine("gfxSetMode %u", mode);
  Sim.mode = mode;
  // Clears the picture on entering graphics mode, also when that mode was already set. Other modes
  // leave the pixels as they were.
  if (mode == MODE_GRAPHICS) Sim.screen.fill(0);
  noteDrawing();
}

void gfxSetFillPattern(const uint8_t* pattern) {
  if (!pattern) {  // no pattern at all: nothing to read, and patterned fills draw nothing
    logLine("gfxSetFillPattern none");
    Sim.pattern.fill(0);
    return;
  }
  std::copy(pattern, pattern + 8, Sim.pattern.begin());
  logLine("gfxSetFillPattern %02X %02X %02X %02X %02X %02X %02X %02X", pattern[0], pattern[1],
          pattern[2], pattern[3], pattern[4], pattern[5], pattern[6], pattern[7]);
}

void gfxRectangle(uint8_t kind, int16_t x, int16_t y) {
  logLine("gfxRectangle %u %d %d", kind, x, y);
  // The pen position is one corner and x, y the opposite one, in either order; both belong to the
  // rectangle. The pen does not move.
  const int left = std::min<int>(Sim.penX, x);
  const int right = std::max<int>(Sim.penX, x);
  const int top = std::min<int>(Sim.penY, y);
  const int bottom = std::max<int>(Sim.penY, y);
  if (kind == KIND_OUTLINE) {
    drawOutline(left, top, right, bottom);
  } else if (kind == KIND_SOLID) {
    fillArea(left, top, right, bottom, false);
  } else if (kind == KIND_PATTERN) {
    fillArea(left, top, right, bottom, true);
  }
  noteDrawing();
}

void gfxLine(int16_t x, int16_t y) {
  logLine("gfxLine %d %d", x, y);
  // The pen stays at the line's start, so a chain of lines needs a gfxMoveTo before each further
  // one.
  drawLine(Sim.penX, Sim.penY, x, y);
  noteDrawing();
}

void gfxPlot(int16_t x, int16_t y) {
  logLine("gfxPlot %d %d", x, y);
  paint(x, y);
  noteDrawing();
}

void gfxMoveTo(int16_t x, int16_t y) {
  logLine("gfxMoveTo %d %d", x, y);
  Sim.penX = x;
  Sim.penY = y;
}

void gfxSetColor(uint8_t color) {
  logLine("gfxSetColor %u", color);
  // Keeps the colour to one bit, which paint and the background colour in gfxText rely on to write
  // just 0 or 1.
  Sim.color = color & 1;
}

void gfxSetRule(uint8_t rule) {
  logLine("gfxSetRule %u", rule);
  Sim.rule = rule;
}

void gfxSetLineStyle(uint16_t pattern) {
  logLine("gfxSetLineStyle 0x%04X", pattern);
  Sim.lineStyle = pattern;
}

// Writes a head of five little-endian words (width, height, bytes in a row, rows stored, 0) and
// then the rows, one bit to a pixel. An area 10 wide and 5 high has 2 bytes in a row and takes 5 *
// 2 + 10 = 20 bytes.
void gfxGetImage(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t* image) {
  logLine("gfxGetImage %d %d %d %d", x1, y1, x2, y2);
  // The caller's buffer holds exactly this many bytes, counted in 16 bits as it counts them.
  const uint16_t rows = static_cast<uint16_t>(y2 - y1 + 1);
  const uint16_t rowBytes = static_cast<uint16_t>(static_cast<uint16_t>(x2 - x1 + 8) / 8);
  // The size may wrap: 205 rows of 320 bytes and the head make 65610, which becomes 74 here.
  const uint16_t size = static_cast<uint16_t>(rows * rowBytes + IMAGE_HEAD_BYTES);
  const int width = x2 - x1 + 1;
  const int height = y2 - y1 + 1;
  if (size < IMAGE_HEAD_BYTES) return;  // a wrapped size leaves no room even for the head
  uint16_t stored = 0;
  if (width > 0 && height > 0 && rowBytes > 0) {
    // Only whole rows that fit the wrapped size are stored, so the writes stay inside the caller's
    // buffer. In the case of size 74 and 320 bytes in a row, that is none, though the head still
    // gives the full height.
    stored = static_cast<uint16_t>(std::min<int>(height, (size - IMAGE_HEAD_BYTES) / rowBytes));
  }
  const uint16_t head[4] = {static_cast<uint16_t>(width > 0 ? width : 0),
                            static_cast<uint16_t>(height > 0 ? height : 0), rowBytes, stored};
  for (int i = 0; i < 4; ++i) {
    image[2 * i] = static_cast<uint8_t>(head[i] & 0xFF);
    image[2 * i + 1] = static_cast<uint8_t>(head[i] >> 8);
  }
  image[8] = 0;
  image[9] = 0;
  uint8_t* row = image + IMAGE_HEAD_BYTES;
  for (int r = 0; r < stored; ++r, row += rowBytes) {
    // The buffer's old contents must go first, as the loop only sets bits. Pixels off the screen
    // stay 0.
    std::memset(row, 0, rowBytes);
    const int y = y1 + r;
    for (int c = 0; c < width; ++c) {
      const int x = x1 + c;
      if (onScreen(x, y) && Sim.screen[y * WIDTH + x]) row[c / 8] |= 0x80 >> (c % 8);
    }
  }
}

void gfxPutImage(uint8_t mode, int16_t x, int16_t y, const uint8_t* image) {
  logLine("gfxPutImage %u %d %d", mode, x, y);
  const auto word = [image](int i) { return image[2 * i] | image[2 * i + 1] << 8; };
  const int width = word(0);
  const int rowBytes = word(2);
  // Draws by the count of stored rows, not by the height in the head, because gfxGetImage may have
  // stored fewer and nothing can be read behind them.
  const int stored = word(3);
  const uint8_t* row = image + IMAGE_HEAD_BYTES;
  for (int r = 0; r < stored; ++r, row += rowBytes) {
    // The second condition keeps a width larger than the row's bytes from running into the next
    // row.
    for (int c = 0; c < width && c / 8 < rowBytes; ++c) {
      // Ones and zeros both replace what is on the screen, whatever the current colour and rule,
      // so a picture taken with gfxGetImage is restored exactly.
      setPixel(x + c, y + r, (row[c / 8] >> (7 - c % 8)) & 1);
    }
  }
  noteDrawing();
}

void gfxText(int16_t x, int16_t y, const char* text) {
  logLine("gfxText %d %d %s", x, y, text);
  const uint16_t font = Sim.font ? Sim.font : 0x0808;
  const SimFontSize size = simFontSize(font);
  const uint8_t other = Sim.color ^ 1;
  // An int, since adding cell widths to a 16-bit x could overflow it.
  int cellX = x;
  for (const char* p = text; *p && cellX < WIDTH; ++p, cellX += size.width) {
    const uint8_t character = static_cast<uint8_t>(*p);
    // A cell wholly left of the screen is passed over but still advances the position. One that is
    // partly visible is drawn, and setPixel and paint clip it.
    if (cellX + size.width <= 0) continue;
    for (int r = 0; r < size.height; ++r) {
      const uint16_t bits = simGlyphRow(font, character, r);
      for (int c = 0; c < size.width; ++c) {
        const bool glyph = (bits >> (15 - c)) & 1;
        // This rule also paints the cell's background in the opposite colour, so new text covers
        // old. Under the others the gaps between strokes show what was there.
        if (Sim.rule == RULE_WHOLE_CELLS) {
          setPixel(cellX + c, y + r, glyph ? Sim.color : other);
        } else if (glyph) {
          paint(cellX + c, y + r);
        }
      }
    }
  }
  noteDrawing();
}

FontRef gfxFindFont(uint16_t fontCode) {
  logLine("gfxFindFont 0x%04X", fontCode);
  // A font whose size has no width does not exist here and gives 0. The mark keeps the reference
  // of a real font from being 0 whatever its code.
  return simFontSize(fontCode).width ? FONT_REF_MARK | fontCode : 0;
}

void gfxSetFont(FontRef font) {
  logLine("gfxSetFont 0x%04X", font & 0xFFFF);
  // A reference that gfxFindFont did not give, its 0 included, is ignored and the former font
  // stays. This also keeps a zero width out of gfxText, whose loop advances by it.
  if ((font & ~0xFFFFu) == FONT_REF_MARK && simFontSize(font & 0xFFFF).width) {
    Sim.font = static_cast<uint16_t>(font & 0xFFFF);
  }
}

// ---- Palmtop services ----

PalmIdentity palmIdentify() {
  logLine("palmIdentify");
  return Sim.identity;
}

void palmService61(uint8_t value) {
  logLine("palmService61 0x%02X", value);
  Sim.service61.push_back(value);
}

// ---- Text cursor ----

void cursorSetShape(const CursorShape& shape) {
  logLine("cursorSetShape");
  Sim.cursorShape = shape;
  noteDrawing();
}

void cursorConfigure(uint16_t value) {
  logLine("cursorConfigure %u", value);
  noteDrawing();
}

void cursorOn() {
  logLine("cursorOn");
  Sim.cursorOn = true;
  noteDrawing();
}

void cursorMove(int16_t x, int16_t y) {
  logLine("cursorMove %d %d", x, y);
  Sim.cursorX = x;
  Sim.cursorY = y;
  noteDrawing();
}

void cursorShow() {
  logLine("cursorShow");
  Sim.cursorShown = true;
  noteDrawing();
}

void cursorOff() {
  logLine("cursorOff");
  // Clears both flags, and simCursor needs both: after this the cursor comes back only when
  // cursorOn and cursorShow have each been called again.
  Sim.cursorOn = false;
  Sim.cursorShown = false;
  noteDrawing();
}

// ---- Keyboard ----

uint16_t kbdReadKey() {
  while (Sim.buffer.empty()) takeEvent(true);
  const uint16_t word = Sim.buffer.front();
  Sim.buffer.pop_front();
  logLine("kbdReadKey 0x%04X", word);
  return word;
}

bool keyPending() {
  // Each poll with an empty buffer takes one event, so a polling loop moves through the queued
  // input by itself. It also means that polling with no input left ends the run, just as a
  // blocking read does.
  if (Sim.buffer.empty()) takeEvent(false);
  const bool pending = !Sim.buffer.empty();
  logLine("keyPending %d", pending ? 1 : 0);
  return pending;
}

uint8_t readKeyboardPort() {
  // A program reading a held key over and over waits for it to change: the next event.
  if (Sim.tapReadsLeft == 0 && !(Sim.port & RELEASE_BIT) && isHeld(Sim.port) &&
      ++Sim.heldReads >= HELD_KEY_PORT_READS) {
    // The read that reaches the limit already returns the new event's code. takeEvent sets the
    // count back to 0, so the next held key gets its full number of reads.
    takeEvent(false);
  }
  // Taken before the port changes below: a tap's third read still returns the make code, and the
  // fourth is the first to see the release code.
  const uint8_t value = Sim.port;
  if (Sim.tapReadsLeft > 0 && --Sim.tapReadsLeft == 0) Sim.port = RELEASE_BIT | Sim.tapMake;
  logLine("readKeyboardPort 0x%02X", value);
  return value;
}

// ---- The simulation's own calls ----

void simReset() { Sim = SimState{}; }

uint8_t simMode() { return Sim.mode; }

uint8_t simPixel(int x, int y) { return onScreen(x, y) ? Sim.screen[y * WIDTH + x] : 0; }

std::string simPicture(int x1, int y1, int x2, int y2) {
  std::string picture;
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x) picture += simPixel(x, y) ? '#' : '.';
    picture += '\n';
  }
  return picture;
}

std::vector<uint8_t> simScreen() {
  return std::vector<uint8_t>(Sim.screen.begin(), Sim.screen.end());
}

std::vector<uint8_t> simDisplay() {
  // The cursor is inverted into a copy. The stored screen stays without it, so moving the cursor
  // needs no repair of the pixels beneath.
  std::vector<uint8_t> display = simScreen();
  const SimCursor cursor = simCursor();
  if (!cursor.visible) return display;
  for (int r = 0; r < 32; ++r) {
    const uint16_t mask = Sim.cursorShape.andMask[r];
    // A row of all ones leaves the picture alone; in the other rows each 1 bit inverts its pixel,
    // bit 15 at the cursor's x.
    if (mask == 0xFFFF) continue;
    for (int c = 0; c < 16; ++c) {
      const int x = cursor.x + c;
      const int y = cursor.y + r;
      if (((mask >> (15 - c)) & 1) && onScreen(x, y)) display[y * WIDTH + x] ^= 1;
    }
  }
  return display;
}

size_t simPictureRowBytes(int scale, size_t offset) {
  // The pixels are rounded up to whole bytes: scale 2 and offset 1 give 1 + 160 = 161.
  return offset + (static_cast<size_t>(WIDTH) * scale + 7) / 8;
}

std::vector<uint8_t> simPackedPicture(int scale, size_t offset) {
  const std::vector<uint8_t> display = simDisplay();
  const int width = WIDTH * scale;
  const int height = HEIGHT * scale;
  const size_t rowBytes = simPictureRowBytes(scale, offset);
  // The first offset bytes of each row stay 0 and are the caller's to fill.
  std::vector<uint8_t> rows(rowBytes * height, 0);
  for (int y = 0; y < height; ++y) {
    uint8_t* row = rows.data() + static_cast<size_t>(y) * rowBytes + offset;
    for (int x = 0; x < width; ++x) {
      // Dividing by the scale repeats each screen pixel in both directions: at scale 2 the columns
      // 4 and 5 both show pixel 2.
      if (display[(y / scale) * WIDTH + x / scale]) row[x / 8] |= 0x80 >> (x % 8);
    }
  }
  return rows;
}

uint64_t simScreenVersion() { return Sim.version; }

SimCursor simCursor() {
  return SimCursor{Sim.cursorOn && Sim.cursorShown, Sim.cursorX, Sim.cursorY};
}

void simSetIdentity(PalmIdentity id) { Sim.identity = id; }

std::vector<uint8_t> simService61Calls() { return Sim.service61; }

// A reference to the live log: later calls add to it and simClearLog or simReset empties it, so a
// caller that compares two moments needs a copy.
const std::string& simLog() { return Sim.log; }

void simClearLog() { Sim.log.clear(); }

void simSetLogging(bool on) { Sim.logging = on; }

bool simKeyByName(const std::string& name, SimKey* key) {
  // A single character stands for itself and keeps its case; longer names are looked up in the
  // table. For an unknown name the result is false and *key is left unchanged.
  if (name.size() == 1) {
    *key = simKeyForChar(static_cast<uint8_t>(name[0]));
    return true;
  }
  for (const NamedKey& named : NAMED_KEYS) {
    if (sameName(name, named.name)) {
      *key = SimKey{named.character, named.scan, named.make, named.hasKeystroke};
      return true;
    }
  }
  return false;
}

SimKey simKeyForChar(uint8_t character) {
  if (character < 0x20) {
    const uint8_t scan = CONTROL_SCANS[character];
    return SimKey{character, scan, scan, true};
  }
  if (character < 0x80) {
    const uint8_t scan = ASCII_SCANS[character - 0x20];
    return SimKey{character, scan, scan, true};
  }
  // A character above 0x7F gets scan code 0 but the make code of its base letter, so the port
  // shows a real key: a base letter 'e' gives 0x12. Without a base letter the make code is 0 too.
  const uint8_t base = cp850BaseLetter(character);
  return SimKey{character, 0, base ? ASCII_SCANS[base - 0x20] : uint8_t{0}, true};
}

void simTap(const SimKey& key) { queueEvent(EVENT_TAP, key); }

void simPress(const SimKey& key) { queueEvent(EVENT_PRESS, key); }

void simRelease(const SimKey& key) { queueEvent(EVENT_RELEASE, key); }

// The scan code serves as the make code as well, so this suits keys for which the two agree.
// ShiftTab in the table has its own character but shares Tab's codes.
void simPushKey(uint8_t scan, uint8_t character) { simTap(SimKey{character, scan, scan, true}); }

// Counts events not yet taken; keystrokes already in the buffer but unread by the program are not
// included.
size_t simQueuedEvents() { return Sim.queue.size(); }

// Looks at the port without counting as a read, so checking it does not use up a tap or bring the
// next event nearer.
uint8_t simPortValue() { return Sim.port; }

void simSetInputHook(std::function<bool()> hook) { Sim.inputHook = std::move(hook); }

void simSetOutOfInput(std::function<void()> handler) { Sim.outOfInput = std::move(handler); }
