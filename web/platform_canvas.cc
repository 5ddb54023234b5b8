#include "web/platform_canvas.h"

#include <emscripten.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "sim/platform_sim.h"
#include "sim/platform_sim_cp850.h"

namespace {

constexpr int NAME_BYTES = 64;

// What the page's key queue holds: the kind in the low two bits, then the modifiers.
constexpr int PAGE_KEY_NONE = 0;
constexpr int PAGE_KEY_DOWN = 1;
constexpr int PAGE_KEY_UP = 2;
constexpr int PAGE_KEY_BLUR = 3;  // the page lost the keyboard
constexpr int PAGE_KIND_MASK = 3;
constexpr int PAGE_SHIFT = 4;
constexpr int PAGE_CTRL = 8;
constexpr int PAGE_REPEAT = 16;

// clang-format off
// The screen, 640x200 bytes of 0 and 1, row by row.
EM_JS(void, pageShow, (const uint8_t* pixels, int size), {
  Module.kalvenShow(HEAPU8.subarray(pixels, pixels + size));
});
// Takes the oldest key event of the page: its KeyboardEvent.code and .key into the buffers.
EM_JS(int, pageTakeKey, (char* code, int codeSize, char* key, int keySize), {
  const event = Module.kalvenTakeKey();
  if (!event) return 0;
  stringToUTF8(event.code || "", code, codeSize);
  stringToUTF8(event.key || "", key, keySize);
  return event.kind | (event.shift ? 4 : 0) | (event.ctrl ? 8 : 0) | (event.repeat ? 16 : 0);
});
// The program waits with nothing queued: the page may look at the files.
EM_JS(void, pageIdle, (), {
  if (Module.kalvenIdle) Module.kalvenIdle();
});
// Sleeps until the page has a key event; the browser runs meanwhile.
EM_ASYNC_JS(void, pageWaitForKey, (), {
  await Module.kalvenWaitForKey();
});
// clang-format on

struct CanvasState {
  uint64_t shownVersion = 0;
  bool shownOnce = false;
  // Keys down on the page, by KeyboardEvent.code, as they went to the palmtop.
  std::map<std::string, SimKey> down;
};

CanvasState Canvas;

struct SpecialKey {
  const char* code;  // KeyboardEvent.code
  const char* name;  // a name of simKeyByName
};
//  page key           palmtop key
constexpr SpecialKey SPECIAL_KEYS[] = {
    {"F1", "F1"},          {"F2", "F2"},
    {"F3", "F3"},          {"F4", "F4"},
    {"F5", "F5"},          {"F6", "F6"},
    {"F7", "F7"},          {"F8", "F8"},
    {"F9", "F9"},          {"F10", "F10"},
    {"F11", "Menu"},       {"ContextMenu", "Menu"},
    {"AltLeft", "Alt"},    {"Escape", "Esc"},
    {"Enter", "Enter"},    {"NumpadEnter", "Enter"},
    {"Tab", "Tab"},        {"Backspace", "Backspace"},
    {"ArrowUp", "Up"},     {"ArrowDown", "Down"},
    {"ArrowLeft", "Left"}, {"ArrowRight", "Right"},
    {"Insert", "Ins"},     {"Delete", "Del"},
    {"Home", "Home"},      {"End", "End"},
    {"PageUp", "PgUp"},    {"PageDown", "PgDn"},
};

struct CharacterKey {
  const char* code;  // KeyboardEvent.code
  uint8_t make;      // the PC keyboard's make code of the key at that place
};
//  page key              make
constexpr CharacterKey CHARACTER_KEYS[] = {
    {"Backquote", 0x29},    {"Digit1", 0x02},         {"Digit2", 0x03},
    {"Digit3", 0x04},       {"Digit4", 0x05},         {"Digit5", 0x06},
    {"Digit6", 0x07},       {"Digit7", 0x08},         {"Digit8", 0x09},
    {"Digit9", 0x0A},       {"Digit0", 0x0B},         {"Minus", 0x0C},
    {"Equal", 0x0D},        {"KeyQ", 0x10},           {"KeyW", 0x11},
    {"KeyE", 0x12},         {"KeyR", 0x13},           {"KeyT", 0x14},
    {"KeyY", 0x15},         {"KeyU", 0x16},           {"KeyI", 0x17},
    {"KeyO", 0x18},         {"KeyP", 0x19},           {"BracketLeft", 0x1A},
    {"BracketRight", 0x1B}, {"KeyA", 0x1E},           {"KeyS", 0x1F},
    {"KeyD", 0x20},         {"KeyF", 0x21},           {"KeyG", 0x22},
    {"KeyH", 0x23},         {"KeyJ", 0x24},           {"KeyK", 0x25},
    {"KeyL", 0x26},         {"Semicolon", 0x27},      {"Quote", 0x28},
    {"Backslash", 0x2B},    {"IntlBackslash", 0x56},  {"KeyZ", 0x2C},
    {"KeyX", 0x2D},         {"KeyC", 0x2E},           {"KeyV", 0x2F},
    {"KeyB", 0x30},         {"KeyN", 0x31},           {"KeyM", 0x32},
    {"Comma", 0x33},        {"Period", 0x34},         {"Slash", 0x35},
    {"Space", 0x39},        {"NumpadMultiply", 0x37}, {"Numpad7", 0x47},
    {"Numpad8", 0x48},      {"Numpad9", 0x49},        {"NumpadSubtract", 0x4A},
    {"Numpad4", 0x4B},      {"Numpad5", 0x4C},        {"Numpad6", 0x4D},
    {"NumpadAdd", 0x4E},    {"Numpad1", 0x4F},        {"Numpad2", 0x50},
    {"Numpad3", 0x51},      {"Numpad0", 0x52},        {"NumpadDecimal", 0x53},
    {"NumpadDivide", 0x35},
};

const SpecialKey* findSpecial(const std::string& code) {
  for (const SpecialKey& key : SPECIAL_KEYS) {
    if (code == key.code) return &key;
  }
  return nullptr;
}

uint8_t characterKeyMake(const std::string& code) {
  for (const CharacterKey& key : CHARACTER_KEYS) {
    if (code == key.code) return key.make;
  }
  return 0;
}

void repaint() {
  if (Canvas.shownOnce && simScreenVersion() == Canvas.shownVersion) return;
  Canvas.shownVersion = simScreenVersion();
  Canvas.shownOnce = true;
  const std::vector<uint8_t> display = simDisplay();
  pageShow(display.data(), static_cast<int>(display.size()));
}

// A key goes down. As in the desktop window, keys with a keystroke go to the palmtop as taps
// (a person's tap would otherwise still be down whenever the menu machine looks at the port),
// a key the browser repeats is held, and so are Alt and the menu key; every key's release shows
// at the port when it comes up.
void pressKey(const std::string& code, const SimKey& key, bool repeat) {
  if (key.hasKeystroke && !repeat) {
    simTap(key);
  } else {
    simPress(key);
  }
  Canvas.down[code] = key;
}

// The character a key typed, in code page 850: the page gives it as UTF-8 text of one
// character (KeyboardEvent.key); names of keys ("Shift", "Dead") are longer and type nothing.
bool typedCharacter(const std::string& text, uint8_t* character) {
  std::string converted;
  if (!utf8ToCp850(text, &converted) || converted.size() != 1) return false;
  *character = static_cast<uint8_t>(converted[0]);
  return *character >= 0x20;
}

void keyDown(const std::string& code, const std::string& text, int flags) {
  const bool repeat = flags & PAGE_REPEAT;
  if (const SpecialKey* special = findSpecial(code)) {
    SimKey key{};
    const bool shiftTab = code == "Tab" && (flags & PAGE_SHIFT);
    if (!simKeyByName(shiftTab ? "ShiftTab" : special->name, &key)) return;
    if (repeat && !key.hasKeystroke) return;  // Alt and the menu key do not repeat
    pressKey(code, key, repeat);
    return;
  }
  uint8_t character = 0;
  if (!typedCharacter(text, &character)) return;  // Shift, Ctrl and the like give nothing
  // Accented letters come as typed with Alt and the number pad; the others with the scan code
  // of the key they were typed on, where the page names a key the PC keyboard has.
  SimKey key = simKeyForChar(character);
  const uint8_t make = characterKeyMake(code);
  if (character < 0x80 && make != 0) key = SimKey{character, make, make, true};
  const uint8_t lower = static_cast<uint8_t>(character | 0x20);
  if ((flags & PAGE_CTRL) && lower >= 'a' && lower <= 'z') {
    key.character = static_cast<uint8_t>(character & 0x1F);  // as a PC keyboard gives Ctrl+letter
  }
  // A key the page does not place (an on-screen keyboard, an input method) is known by its text.
  pressKey(code.empty() ? text : code, key, repeat);
}

void keyUp(const std::string& code, const std::string& text) {
  const auto found = Canvas.down.find(code.empty() ? text : code);
  if (found == Canvas.down.end()) return;
  simRelease(found->second);
  Canvas.down.erase(found);
}

void releaseAll() {
  for (const auto& [code, key] : Canvas.down) simRelease(key);
  Canvas.down.clear();
}

// The simulated palmtop asks for input: show the screen, then take the page's key events one
// by one until one gives the palmtop something, sleeping while the page has none.
bool waitForInput() {
  for (;;) {
    repaint();
    char code[NAME_BYTES];
    char text[NAME_BYTES];
    int event = PAGE_KEY_NONE;
    while ((event = pageTakeKey(code, sizeof code, text, sizeof text)) != PAGE_KEY_NONE) {
      switch (event & PAGE_KIND_MASK) {
        case PAGE_KEY_DOWN:
          keyDown(code, text, event);
          break;
        case PAGE_KEY_UP:
          keyUp(code, text);
          break;
        case PAGE_KEY_BLUR:
          releaseAll();
          break;
      }
      if (simQueuedEvents() > 0) return true;
    }
    pageIdle();
    pageWaitForKey();
  }
}

}  // namespace

void openPalmtopCanvas() { simSetInputHook(waitForInput); }
