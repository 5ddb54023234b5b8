#include "sim/platform_window.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "sim/platform_sim.h"
#include "sim/platform_sim_cp850.h"

namespace {

constexpr int WIDTH = 640;
constexpr int HEIGHT = 200;
// The LCD's two colours, as the PNG pictures show them.
constexpr uint32_t COLOR_BACKGROUND = 0xFFC8D0B8;
constexpr uint32_t COLOR_DARK = 0xFF202428;
constexpr uint32_t COLOR_BORDER = 0xFF101010;
// A wake-up now and then while nothing happens; the wait itself sleeps.
constexpr int WAIT_TIMEOUT_MS = 1000;

struct WindowState {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  void (*onClose)() = nullptr;
  uint64_t shownVersion = 0;
  bool shownOnce = false;
  // Keys down on the desktop keyboard, by scan code, as they went to the palmtop.
  std::map<SDL_Scancode, SimKey> down;
  // A character key whose keystroke waits for its text (SDL_TEXTINPUT follows SDL_KEYDOWN).
  bool pending = false;
  SDL_Scancode pendingCode = SDL_SCANCODE_UNKNOWN;
  SDL_Keycode pendingSymbol = 0;
  uint16_t pendingModifiers = 0;
  uint8_t pendingMake = 0;
  bool pendingRepeat = false;
};

WindowState Window;

struct SpecialKey {
  SDL_Scancode code;
  const char* name;  // a name of simKeyByName
};
//  desktop key                  palmtop key
constexpr SpecialKey SPECIAL_KEYS[] = {
    {SDL_SCANCODE_F1, "F1"},
    {SDL_SCANCODE_F2, "F2"},
    {SDL_SCANCODE_F3, "F3"},
    {SDL_SCANCODE_F4, "F4"},
    {SDL_SCANCODE_F5, "F5"},
    {SDL_SCANCODE_F6, "F6"},
    {SDL_SCANCODE_F7, "F7"},
    {SDL_SCANCODE_F8, "F8"},
    {SDL_SCANCODE_F9, "F9"},
    {SDL_SCANCODE_F10, "F10"},
    {SDL_SCANCODE_F11, "Menu"},
    {SDL_SCANCODE_APPLICATION, "Menu"},
    {SDL_SCANCODE_MENU, "Menu"},
    {SDL_SCANCODE_LALT, "Alt"},
    {SDL_SCANCODE_ESCAPE, "Esc"},
    {SDL_SCANCODE_RETURN, "Enter"},
    {SDL_SCANCODE_KP_ENTER, "Enter"},
    {SDL_SCANCODE_TAB, "Tab"},
    {SDL_SCANCODE_BACKSPACE, "Backspace"},
    {SDL_SCANCODE_UP, "Up"},
    {SDL_SCANCODE_DOWN, "Down"},
    {SDL_SCANCODE_LEFT, "Left"},
    {SDL_SCANCODE_RIGHT, "Right"},
    {SDL_SCANCODE_INSERT, "Ins"},
    {SDL_SCANCODE_DELETE, "Del"},
    {SDL_SCANCODE_HOME, "Home"},
    {SDL_SCANCODE_END, "End"},
    {SDL_SCANCODE_PAGEUP, "PgUp"},
    {SDL_SCANCODE_PAGEDOWN, "PgDn"},
};

struct CharacterKey {
  SDL_Scancode code;
  uint8_t make;  // the PC keyboard's make code of the key at that place
};
//  desktop key                     make
constexpr CharacterKey CHARACTER_KEYS[] = {
    {SDL_SCANCODE_GRAVE, 0x29},
    {SDL_SCANCODE_1, 0x02},
    {SDL_SCANCODE_2, 0x03},
    {SDL_SCANCODE_3, 0x04},
    {SDL_SCANCODE_4, 0x05},
    {SDL_SCANCODE_5, 0x06},
    {SDL_SCANCODE_6, 0x07},
    {SDL_SCANCODE_7, 0x08},
    {SDL_SCANCODE_8, 0x09},
    {SDL_SCANCODE_9, 0x0A},
    {SDL_SCANCODE_0, 0x0B},
    {SDL_SCANCODE_MINUS, 0x0C},
    {SDL_SCANCODE_EQUALS, 0x0D},
    {SDL_SCANCODE_Q, 0x10},
    {SDL_SCANCODE_W, 0x11},
    {SDL_SCANCODE_E, 0x12},
    {SDL_SCANCODE_R, 0x13},
    {SDL_SCANCODE_T, 0x14},
    {SDL_SCANCODE_Y, 0x15},
    {SDL_SCANCODE_U, 0x16},
    {SDL_SCANCODE_I, 0x17},
    {SDL_SCANCODE_O, 0x18},
    {SDL_SCANCODE_P, 0x19},
    {SDL_SCANCODE_LEFTBRACKET, 0x1A},
    {SDL_SCANCODE_RIGHTBRACKET, 0x1B},
    {SDL_SCANCODE_A, 0x1E},
    {SDL_SCANCODE_S, 0x1F},
    {SDL_SCANCODE_D, 0x20},
    {SDL_SCANCODE_F, 0x21},
    {SDL_SCANCODE_G, 0x22},
    {SDL_SCANCODE_H, 0x23},
    {SDL_SCANCODE_J, 0x24},
    {SDL_SCANCODE_K, 0x25},
    {SDL_SCANCODE_L, 0x26},
    {SDL_SCANCODE_SEMICOLON, 0x27},
    {SDL_SCANCODE_APOSTROPHE, 0x28},
    {SDL_SCANCODE_BACKSLASH, 0x2B},
    {SDL_SCANCODE_NONUSHASH, 0x2B},
    {SDL_SCANCODE_NONUSBACKSLASH, 0x56},
    {SDL_SCANCODE_Z, 0x2C},
    {SDL_SCANCODE_X, 0x2D},
    {SDL_SCANCODE_C, 0x2E},
    {SDL_SCANCODE_V, 0x2F},
    {SDL_SCANCODE_B, 0x30},
    {SDL_SCANCODE_N, 0x31},
    {SDL_SCANCODE_M, 0x32},
    {SDL_SCANCODE_COMMA, 0x33},
    {SDL_SCANCODE_PERIOD, 0x34},
    {SDL_SCANCODE_SLASH, 0x35},
    {SDL_SCANCODE_SPACE, 0x39},
    {SDL_SCANCODE_KP_MULTIPLY, 0x37},
    {SDL_SCANCODE_KP_7, 0x47},
    {SDL_SCANCODE_KP_8, 0x48},
    {SDL_SCANCODE_KP_9, 0x49},
    {SDL_SCANCODE_KP_MINUS, 0x4A},
    {SDL_SCANCODE_KP_4, 0x4B},
    {SDL_SCANCODE_KP_5, 0x4C},
    {SDL_SCANCODE_KP_6, 0x4D},
    {SDL_SCANCODE_KP_PLUS, 0x4E},
    {SDL_SCANCODE_KP_1, 0x4F},
    {SDL_SCANCODE_KP_2, 0x50},
    {SDL_SCANCODE_KP_3, 0x51},
    {SDL_SCANCODE_KP_0, 0x52},
    {SDL_SCANCODE_KP_PERIOD, 0x53},
    {SDL_SCANCODE_KP_DIVIDE, 0x35},
};

const SpecialKey* findSpecial(SDL_Scancode code) {
  for (const SpecialKey& key : SPECIAL_KEYS) {
    if (key.code == code) return &key;
  }
  return nullptr;
}

uint8_t characterKeyMake(SDL_Scancode code) {
  for (const CharacterKey& key : CHARACTER_KEYS) {
    if (key.code == code) return key.make;
  }
  return 0;
}

// The largest whole factor that fits the window, centred.
SDL_Rect screenPlace() {
  int width = 0;
  int height = 0;
  SDL_GetRendererOutputSize(Window.renderer, &width, &height);
  const int scale = std::max(1, std::min(width / WIDTH, height / HEIGHT));
  return SDL_Rect{(width - WIDTH * scale) / 2, (height - HEIGHT * scale) / 2, WIDTH * scale,
                  HEIGHT * scale};
}

void repaint(bool always) {
  if (!always && Window.shownOnce && simScreenVersion() == Window.shownVersion) return;
  Window.shownVersion = simScreenVersion();
  Window.shownOnce = true;
  const std::vector<uint8_t> display = simDisplay();
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(Window.texture, nullptr, &pixels, &pitch) == 0) {
    for (int y = 0; y < HEIGHT; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + y * pitch);
      for (int x = 0; x < WIDTH; ++x)
        row[x] = display[y * WIDTH + x] ? COLOR_DARK : COLOR_BACKGROUND;
    }
    SDL_UnlockTexture(Window.texture);
  }
  SDL_SetRenderDrawColor(Window.renderer, (COLOR_BORDER >> 16) & 0xFF, (COLOR_BORDER >> 8) & 0xFF,
                         COLOR_BORDER & 0xFF, 0xFF);
  SDL_RenderClear(Window.renderer);
  const SDL_Rect place = screenPlace();
  SDL_RenderCopy(Window.renderer, Window.texture, nullptr, &place);
  SDL_RenderPresent(Window.renderer);
}

// A key goes down. Keys with a keystroke go to the palmtop as taps: the desktop program is so
// fast that a key a person taps would still be down whenever the menu machine looks at the
// port, and an Esc that cancels a dialog would end the program as well. A key the desktop
// repeats is held (as a palmtop key repeated by its keyboard), and so are Alt and the menu key;
// every key's release shows at the port when it comes up.
void pressKey(SDL_Scancode code, const SimKey& key, bool repeat) {
  if (key.hasKeystroke && !repeat) {
    simTap(key);
  } else {
    simPress(key);
  }
  Window.down[code] = key;
}

// A character key that gave no text (Ctrl or Alt held, or a layout without a character there)
// types what its key symbol says.
void flushPendingKey() {
  if (!Window.pending) return;
  Window.pending = false;
  uint8_t character = 0;
  const SDL_Keycode symbol = Window.pendingSymbol;
  if (symbol >= 0x20 && symbol < 0x7F) character = static_cast<uint8_t>(symbol);
  if ((Window.pendingModifiers & KMOD_CTRL) && character >= 'a' && character <= 'z') {
    character = static_cast<uint8_t>(character & 0x1F);
  }
  pressKey(Window.pendingCode, SimKey{character, Window.pendingMake, Window.pendingMake, true},
           Window.pendingRepeat);
}

void releaseKey(SDL_Scancode code) {
  if (Window.pending && Window.pendingCode == code) flushPendingKey();
  const auto found = Window.down.find(code);
  if (found == Window.down.end()) return;
  simRelease(found->second);
  Window.down.erase(found);
}

void releaseAll() {
  flushPendingKey();
  for (const auto& [code, key] : Window.down) simRelease(key);
  Window.down.clear();
}

void keyDown(const SDL_KeyboardEvent& event) {
  const SDL_Scancode code = event.keysym.scancode;
  if (const SpecialKey* special = findSpecial(code)) {
    SimKey key{};
    const bool shiftTab = code == SDL_SCANCODE_TAB && (event.keysym.mod & KMOD_SHIFT);
    if (!simKeyByName(shiftTab ? "ShiftTab" : special->name, &key)) return;
    if (event.repeat && !key.hasKeystroke) return;  // Alt and the menu key do not repeat
    pressKey(code, key, event.repeat != 0);
    return;
  }
  const uint8_t make = characterKeyMake(code);
  if (make == 0) return;  // Shift, Ctrl and the like give the palmtop nothing
  Window.pending = true;
  Window.pendingCode = code;
  Window.pendingSymbol = event.keysym.sym;
  Window.pendingModifiers = event.keysym.mod;
  Window.pendingMake = make;
  Window.pendingRepeat = event.repeat != 0;
}

// Text typed on the desktop, UTF-8: each character that code page 850 has becomes a keystroke,
// the first one carried by the key that was just pressed.
void textInput(const char* text) {
  std::string utf8 = text;
  size_t at = 0;
  while (at < utf8.size()) {
    size_t length = 1;
    const uint8_t lead = static_cast<uint8_t>(utf8[at]);
    if (lead >= 0xF0) {
      length = 4;
    } else if (lead >= 0xE0) {
      length = 3;
    } else if (lead >= 0xC0) {
      length = 2;
    }
    std::string character;
    const bool known = utf8ToCp850(utf8.substr(at, length), &character) && !character.empty() &&
                       static_cast<uint8_t>(character[0]) >= 0x20;
    at += length;
    if (!known) continue;
    const uint8_t byte = static_cast<uint8_t>(character[0]);
    if (Window.pending) {
      Window.pending = false;
      pressKey(Window.pendingCode, SimKey{byte, Window.pendingMake, Window.pendingMake, true},
               Window.pendingRepeat);
    } else {
      simTap(simKeyForChar(byte));
    }
  }
}

void handleEvent(const SDL_Event& event) {
  if (event.type != SDL_TEXTINPUT) flushPendingKey();
  switch (event.type) {
    case SDL_QUIT:
      Window.onClose();
      return;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
        Window.onClose();
        return;
      }
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) releaseAll();
      repaint(true);
      break;
    case SDL_KEYDOWN:
      keyDown(event.key);
      break;
    case SDL_KEYUP:
      releaseKey(event.key.keysym.scancode);
      break;
    case SDL_TEXTINPUT:
      textInput(event.text.text);
      break;
    default:
      break;
  }
}

// The simulated palmtop asks for input: show the screen, then sleep until the desktop gives
// some.
bool waitForInput() {
  for (;;) {
    repaint(false);
    SDL_Event event;
    if (!SDL_WaitEventTimeout(&event, WAIT_TIMEOUT_MS)) continue;
    handleEvent(event);
    while (SDL_PollEvent(&event)) handleEvent(event);
    flushPendingKey();
    if (simQueuedEvents() > 0) return true;
  }
}

}  // namespace

bool openPalmtopWindow(int scale, void (*onClose)(), std::string* error) {
  if (scale < 1 || scale > WINDOW_MAX_SCALE) {
    *error = "the scale must be 1 to " + std::to_string(WINDOW_MAX_SCALE);
    return false;
  }
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    *error = SDL_GetError();
    return false;
  }
  // Without a display SDL falls back on drivers that show nothing (offscreen, dummy): the
  // program would run unseen until killed. They are used only when SDL_VIDEODRIVER names them.
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  const bool invisible = driver != nullptr && (std::strcmp(driver, "offscreen") == 0 ||
                                               std::strcmp(driver, "dummy") == 0);
  if (invisible && (asked == nullptr || std::strstr(asked, driver) == nullptr)) {
    *error =
        "no display (DISPLAY or WAYLAND_DISPLAY names no server that answers); "
        "SDL_VIDEODRIVER=" +
        std::string(driver) + " runs without one";
    SDL_Quit();
    return false;
  }
  std::atexit(SDL_Quit);
  Window.window = SDL_CreateWindow("KALVEN", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                   WIDTH * scale, HEIGHT * scale, SDL_WINDOW_RESIZABLE);
  if (Window.window) Window.renderer = SDL_CreateRenderer(Window.window, -1, 0);
  if (Window.renderer) {
    Window.texture = SDL_CreateTexture(Window.renderer, SDL_PIXELFORMAT_ARGB8888,
                                       SDL_TEXTUREACCESS_STREAMING, WIDTH, HEIGHT);
  }
  if (!Window.texture) {
    *error = SDL_GetError();
    return false;
  }
  SDL_SetWindowMinimumSize(Window.window, WIDTH, HEIGHT);
  SDL_StartTextInput();
  Window.onClose = onClose;
  simSetInputHook(waitForInput);
  return true;
}
