// kalven-window in a real window: a private X server (Xvfb), the desktop keyboard driven by
// xdotool, the window's pixels read back through Xlib. Skipped only where no X server can be
// started; a missing xdotool is a failure.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "gtest/gtest.h"
#include "testing/png.h"
#include "testing/test_util.h"

// Last: Xlib's macros (None, Bool, Status) would break the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

constexpr int SCALE = 2;
constexpr int WIDTH = 640 * SCALE;
constexpr int HEIGHT = 200 * SCALE;

std::string findProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    const std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

// Starts a program with extra environment entries in dir, its standard output and error going
// to /dev/null. Returns its process id, or -1.
pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& env,
            const std::string& dir) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  for (const std::string& entry : env) putenv(const_cast<char*>(entry.c_str()));
  if (!dir.empty() && chdir(dir.c_str()) != 0) _exit(126);
  const int devNull = open("/dev/null", O_WRONLY);
  dup2(devNull, 1);
  dup2(devNull, 2);
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  execv(argv[0], argv.data());
  _exit(127);
}

// Waits up to timeout for the process to end; its exit status, 128 + signal, or -1 if it runs on.
int waitFor(pid_t pid, milliseconds timeout) {
  const auto until = steady_clock::now() + timeout;
  for (;;) {
    int status = 0;
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (steady_clock::now() > until) return -1;
    std::this_thread::sleep_for(milliseconds(20));
  }
}

void stop(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  if (waitFor(pid, milliseconds(3000)) == -1) {
    kill(pid, SIGKILL);
    waitFor(pid, milliseconds(3000));
  }
}

// A private X server on a display number it chooses itself.
struct XServer {
  pid_t pid = -1;
  std::string display;  // ":N"

  bool start(const std::string& xvfb) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    pid = fork();
    if (pid == 0) {
      close(fds[0]);
      const int devNull = open("/dev/null", O_WRONLY);
      dup2(devNull, 1);
      dup2(devNull, 2);
      const std::string fd = std::to_string(fds[1]);
      execl(xvfb.c_str(), xvfb.c_str(), "-displayfd", fd.c_str(), "-screen", "0", "1400x600x24",
            "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    std::string number;
    pollfd wait{fds[0], POLLIN, 0};
    const auto until = steady_clock::now() + milliseconds(15000);
    while (steady_clock::now() < until && number.find('\n') == std::string::npos) {
      if (poll(&wait, 1, 200) <= 0) continue;
      char chunk[16];
      const ssize_t n = read(fds[0], chunk, sizeof chunk);
      if (n <= 0) break;
      number.append(chunk, static_cast<size_t>(n));
    }
    close(fds[0]);
    if (number.find('\n') == std::string::npos) return false;
    display = ":" + number.substr(0, number.find('\n'));
    return true;
  }
  ~XServer() { stop(pid); }
};

// Runs a shell command line; its standard output.
std::string capture(const std::string& command) {
  std::string out;
  if (std::FILE* pipe = popen(command.c_str(), "r")) {
    char chunk[256];
    size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) out.append(chunk, n);
    pclose(pipe);
  }
  return out;
}

// The window's pixels, 1 where dark; empty when they cannot be read.
std::vector<uint8_t> windowPixels(Display* display, Window window, int* width, int* height) {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes)) return {};
  XImage* image =
      XGetImage(display, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
  if (!image) return {};
  *width = attributes.width;
  *height = attributes.height;
  std::vector<uint8_t> dark(static_cast<size_t>(*width) * *height);
  for (int y = 0; y < *height; ++y) {
    for (int x = 0; x < *width; ++x) {
      const unsigned long pixel = XGetPixel(image, x, y);
      const int sum =
          static_cast<int>(((pixel & image->red_mask) >> 16) + ((pixel & image->green_mask) >> 8) +
                           (pixel & image->blue_mask));
      dark[static_cast<size_t>(y) * *width + x] = sum < 3 * 128;
    }
  }
  XDestroyImage(image);
  return dark;
}

// CPU time of a process so far, in clock ticks.
long cpuTicks(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  long ticks = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14 || i == 15) ticks += std::stol(field);
  }
  return ticks;
}

bool waitUntil(const std::function<bool()>& done, milliseconds timeout) {
  const auto until = steady_clock::now() + timeout;
  while (!done()) {
    if (steady_clock::now() > until) return false;
    std::this_thread::sleep_for(milliseconds(50));
  }
  return true;
}

TEST(KalvenWindow, NoDisplayEndsWith69AndSaysSo) {
  // No display named, and one named that no server answers (as over ssh without forwarding).
  const std::vector<std::string> displays = {"", ":97"};
  for (const std::string& display : displays) {
    SCOPED_TRACE("DISPLAY=" + display);
    std::string errors;
    const RunResult r = runProgram(
        KALVEN_WINDOW_BINARY, {}, "",
        [&display] {
          unsetenv("WAYLAND_DISPLAY");
          unsetenv("SDL_VIDEODRIVER");
          if (display.empty()) {
            unsetenv("DISPLAY");
          } else {
            setenv("DISPLAY", display.c_str(), 1);
          }
          const char* asan = std::getenv("ASAN_OPTIONS");
          setenv("ASAN_OPTIONS", (std::string(asan ? asan : "") + ":detect_leaks=0").c_str(), 1);
          alarm(60);  // a program that runs on unseen ends by SIGALRM, and fails here
          return true;
        },
        &errors);
    EXPECT_EQ(69, r.exitCode);
    EXPECT_NE(std::string::npos, errors.find("kalven-window: cannot open a window: no display"))
        << errors;
  }
}

TEST(KalvenWindow, ConvertsBothWaysFromTheKeyboardAndShowsTheScreen) {
  const std::string xvfb = findProgram("Xvfb");
  if (xvfb.empty()) GTEST_SKIP() << "SKIPPED LOUDLY: no X server can be started (Xvfb is missing)";
  XServer server;
  if (!server.start(xvfb)) GTEST_SKIP() << "SKIPPED LOUDLY: Xvfb did not start an X server";
  const std::string xdotool = findProgram("xdotool");
  ASSERT_FALSE(xdotool.empty()) << "xdotool is needed to type into the window";
  const std::string displayEnv = "DISPLAY=" + server.display;

  ScopedTempDir work;
  writeFile(work.file("in.rtf"), "{\\rtf1\\ansi {\\header Page \\chpgn}Hello {\\b bold}\\par end}");
  // What the window must show at rest: the headless program's main screen.
  ScopedTempDir shots;
  writeFile(shots.file("keys.txt"), "shot " + shots.file("main.png") + "\n");
  ASSERT_EQ(9, runProgram(KALVEN_HEADLESS_BINARY, {shots.file("keys.txt")}, shots.path()).exitCode);
  const std::vector<uint8_t> mainScreen = readPng(shots.file("main.png")).dark();
  ASSERT_EQ(640u * 200u, mainScreen.size());
  // And with accented letters typed into a dialog (the cursor shows in both).
  writeFile(shots.file("keys.txt"),
            "key F3\ntype caf\xC3\xA9 \xC3\xB1\nshot " + shots.file("typed.png") + "\n");
  ASSERT_EQ(9, runProgram(KALVEN_HEADLESS_BINARY, {shots.file("keys.txt")}, shots.path()).exitCode);
  const std::vector<uint8_t> typedScreen = readPng(shots.file("typed.png")).dark();
  ASSERT_EQ(640u * 200u, typedScreen.size());

  // The window system's libraries (SDL's video and render drivers, D-Bus) keep some memory to
  // the end, so a sanitizer build checks the window program for leaks no further; the headless
  // program, made of the same units but the window front, is checked in full by the app tests.
  const char* asanOptions = std::getenv("ASAN_OPTIONS");
  const std::string asanEnv =
      "ASAN_OPTIONS=" + std::string(asanOptions ? asanOptions : "") + ":detect_leaks=0";
  const pid_t program =
      spawn({KALVEN_WINDOW_BINARY}, {displayEnv, "SDL_VIDEODRIVER=x11", asanEnv}, work.path());
  ASSERT_GT(program, 0);
  const std::string xdo = displayEnv + " timeout 20 " + xdotool + " ";
  const std::string found = capture(xdo + "search --sync --name '^KALVEN$'");
  const Window window = std::strtoul(found.c_str(), nullptr, 10);
  ASSERT_NE(0u, window) << "no window named KALVEN appeared";

  Display* display = XOpenDisplay(server.display.c_str());
  ASSERT_NE(nullptr, display);
  int width = 0;
  int height = 0;
  // Every pixel of the window against a headless picture.
  const auto shows = [&](const std::vector<uint8_t>& screen) {
    const std::vector<uint8_t> dark = windowPixels(display, window, &width, &height);
    if (dark.empty() || width != WIDTH || height != HEIGHT) return false;
    for (int y = 0; y < HEIGHT; ++y) {
      for (int x = 0; x < WIDTH; ++x) {
        if (dark[y * WIDTH + x] != screen[(y / SCALE) * 640 + x / SCALE]) return false;
      }
    }
    return true;
  };
  const auto showsMainScreen = [&] { return shows(mainScreen); };
  ASSERT_TRUE(waitUntil(showsMainScreen, milliseconds(10000)))
      << "the window (" << width << "x" << height << ") does not show the main screen";
  {
    const std::vector<uint8_t> dark = windowPixels(display, window, &width, &height);
    // The title bar: a dark band over the top 10 rows, light letters in it, light below it.
    int darkInBar = 0;
    for (int y = 0; y < 10 * SCALE; ++y) {
      for (int x = 0; x < WIDTH; ++x) darkInBar += dark[y * WIDTH + x];
    }
    EXPECT_GT(darkInBar, WIDTH * 10 * SCALE * 3 / 4);
    EXPECT_LT(darkInBar, WIDTH * 10 * SCALE);
    EXPECT_EQ(1, dark[5 * SCALE * WIDTH + 630 * SCALE]);
    EXPECT_EQ(0, dark[100 * SCALE * WIDTH + 320 * SCALE]);
  }
  XSetInputFocus(display, window, RevertToParent, CurrentTime);
  XSync(display, False);

  // RTF to Memo with F3, as batch mode converts it.
  capture(xdo + "key F3 && " + xdo + "type --delay 20 in.rtf && " + xdo + "key Return && " + xdo +
          "type --delay 20 out.doc && " + xdo + "key Return");
  ASSERT_EQ(0, runKalven({"/r", "in.rtf", "batch.doc"}, work.path()).exitCode);
  const std::string wanted = readFile(work.file("batch.doc"));
  EXPECT_TRUE(
      waitUntil([&] { return readFile(work.file("out.doc")) == wanted; }, milliseconds(10000)));
  // Memo to RTF from the menus: Alt opens the bar (raw 0x38), then C and D.
  capture(xdo + "key alt && " + xdo + "key c && " + xdo + "key d && " + xdo +
          "type --delay 20 out.doc && " + xdo + "key Return && " + xdo +
          "type --delay 20 back.rtf && " + xdo + "key Return");
  ASSERT_EQ(0, runKalven({"/d", "out.doc", "batch.rtf"}, work.path()).exitCode);
  const std::string wantedRtf = readFile(work.file("batch.rtf"));
  EXPECT_TRUE(
      waitUntil([&] { return readFile(work.file("back.rtf")) == wantedRtf; }, milliseconds(10000)));
  EXPECT_TRUE(waitUntil(showsMainScreen, milliseconds(10000)));

  // Characters typed on the desktop arrive in code page 850; Esc tapped in the dialog cancels
  // it and the program goes on.
  capture(xdo + "key F3 && " + xdo + "type --delay 20 'caf\xC3\xA9 \xC3\xB1'");
  EXPECT_TRUE(waitUntil([&] { return shows(typedScreen); }, milliseconds(10000)));
  capture(xdo + "key Escape");
  EXPECT_TRUE(waitUntil(showsMainScreen, milliseconds(10000)));
  EXPECT_EQ(-1, waitFor(program, milliseconds(0))) << "Esc in the dialog ended the program";

  // Waiting for a key costs no processor time: it sleeps on the window system's events.
  const long before = cpuTicks(program);
  std::this_thread::sleep_for(milliseconds(2000));
  EXPECT_LT(cpuTicks(program) - before, sysconf(_SC_CLK_TCK) / 5) << "busy while idle";

  // Closing the window ends the program as the Quit menu does.
  XEvent close{};
  close.xclient.type = ClientMessage;
  close.xclient.window = window;
  close.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  close.xclient.format = 32;
  close.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  close.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &close);
  XSync(display, False);
  const int status = waitFor(program, milliseconds(10000));
  if (status == -1) stop(program);
  EXPECT_EQ(0, status);
  XCloseDisplay(display);
}

}  // namespace
