// Keys typed on the simulated palmtop by name, for the tests.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>

#include "sim/platform_sim.h"

// One key of a script: a name of simKeyByName ("Down", "F10", "Space", "q"), "#XX" for the
// character XX of code page 850 in hex ("#82" is e acute, "#01" Ctrl+A), or "+Name" / "-Name"
// for pressing and releasing a key that stays held in between.
inline SimKey scriptKey(const std::string& name) {
  SimKey key{};
  if (name.size() == 3 && name[0] == '#') {
    return simKeyForChar(static_cast<uint8_t>(std::stoi(name.substr(1), nullptr, 16)));
  }
  const bool found = simKeyByName(name, &key);
  EXPECT_TRUE(found) << "unknown key " << name;
  return key;
}

inline void queueKey(const std::string& token) {
  if (token.size() > 1 && token[0] == '+') {
    simPress(scriptKey(token.substr(1)));
  } else if (token.size() > 1 && token[0] == '-') {
    simRelease(scriptKey(token.substr(1)));
  } else {
    simTap(scriptKey(token));
  }
}

// Queues the keys of a script of names separated by blanks.
inline void queueKeys(const std::string& script) {
  std::istringstream in(script);
  std::string token;
  while (in >> token) queueKey(token);
}

// Types each byte of text as a character key.
inline void queueText(const std::string& text) {
  for (char c : text) simTap(simKeyForChar(static_cast<uint8_t>(c)));
}
