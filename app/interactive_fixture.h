// Shared set-up for the in-process tests of the interactive shell on the simulated palmtop:
// every global the shell and the toolkit touch back to program start, and the main screen
// drawn.
#pragma once
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/entry.h"
#include "app/shell.h"
#include "sim/platform_sim.h"
#include "testing/keys.h"
#include "testing/program_state.h"
#include "testing/test_util.h"
#include "ui/bars.h"
#include "ui/dialog.h"
#include "ui/draw.h"
#include "ui/event.h"
#include "ui/menu.h"
#include "ui/window.h"

// The gfxText lines of the log, in order, for checks of what a command wrote where.
inline std::vector<std::string> loggedTexts() {
  std::vector<std::string> texts;
  const std::string& log = simLog();
  size_t start = 0;
  while (start < log.size()) {
    size_t end = log.find('\n', start);
    if (end == std::string::npos) end = log.size();
    const std::string line = log.substr(start, end - start);
    if (line.rfind("gfxText ", 0) == 0) texts.push_back(line);
    start = end + 1;
  }
  return texts;
}

inline bool logged(const std::string& line) {
  for (const std::string& text : loggedTexts()) {
    if (text == line) return true;
  }
  return false;
}

class InteractiveTest : public testing::Test {
 protected:
  void SetUp() override {
    resetProgramState();
    initGraphics();
    drawTitleBar(TITLE_TEXT);
    drawKeyBar(MAIN_KEY_LABELS);
    mainScreen = simScreen();
    simClearLog();
  }

  void TearDown() override { simReset(); }

  std::vector<uint8_t> mainScreen;
};

// Runs the test body inside a fresh directory, with dirs in front of the search path, and
// puts the working directory and the search path back afterwards.
class InDirectory {
 public:
  explicit InDirectory(const std::string& dir, const std::string& pathFront = "") {
    char* cwd = getcwd(nullptr, 0);
    oldDir_ = cwd ? cwd : "/";
    std::free(cwd);
    const char* path = std::getenv("PATH");
    oldPath_ = path ? path : "";
    if (!pathFront.empty()) setenv("PATH", (pathFront + ":" + oldPath_).c_str(), 1);
    EXPECT_EQ(0, chdir(dir.c_str()));
  }
  ~InDirectory() {
    EXPECT_EQ(0, chdir(oldDir_.c_str()));
    setenv("PATH", oldPath_.c_str(), 1);
  }
  InDirectory(const InDirectory&) = delete;
  InDirectory& operator=(const InDirectory&) = delete;

 private:
  std::string oldDir_;
  std::string oldPath_;
};

// Writes an executable shell script.
inline void writeScript(const std::string& path, const std::string& body) {
  writeFile(path, "#!/bin/sh\n" + body);
  EXPECT_EQ(0, chmod(path.c_str(), 0755));
}
