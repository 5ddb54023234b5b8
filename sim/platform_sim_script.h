// Key scripts for the simulated palmtop: the input of kalven-headless, one command a line.
//   key NAME        a tap of the key (names of simKeyByName, or one character)
//   type TEXT       a tap per character of the rest of the line after one blank
//   press NAME      the key goes down and stays held
//   release NAME    the held key is let go
//   shot FILE.png   a picture of the screen with the cursor, taken when the program next waits
//                   for input after every earlier line was consumed
//   # ...           a comment; blank lines are skipped
// Scripts are UTF-8; names and texts are turned into code page 850.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "sim/platform_sim.h"

enum ScriptCommand : uint8_t {
  SCRIPT_KEY,
  SCRIPT_TYPE,
  SCRIPT_PRESS,
  SCRIPT_RELEASE,
  SCRIPT_SHOT,
};

struct ScriptLine {
  int number;  // line number in the script, from 1
  ScriptCommand command;
  std::vector<SimKey> keys;  // one key, or the characters of a type line
  std::string path;          // the picture file of a shot
};

// Parses a whole script. On a bad line returns false with *error naming the line number and
// the fault ("line 3: unknown key name "F13"").
[[nodiscard]] bool parseKeyScript(const std::string& text, std::vector<ScriptLine>* lines,
                                  std::string* error);

// Pictures of kalven-headless are written at this scale.
constexpr int SCRIPT_SHOT_SCALE = 1;

// Feeds the lines to the simulated palmtop through its input hook, from the first one on, and
// takes the shots. When the lines are used up and the program waits for input, the run ends
// with exit status outOfInputStatus; when a shot cannot be written, with a message on standard
// error and shotFailedStatus.
void runKeyScript(std::vector<ScriptLine> lines, int outOfInputStatus, int shotFailedStatus);
