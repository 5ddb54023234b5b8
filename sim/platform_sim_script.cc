/*
 * Checks a key script and plays it into the simulated palmtop. Parsing turns the text into a list
 * of lines whose keys are already looked up, and stops at the first bad one. Playing is pulled by
 * the simulator: runKeyScript only installs two callbacks, and each call of the input hook moves a
 * shared position on to the next line that queues key events, writing the pictures it passes. Once
 * the list is used up, the second callback ends the process.
 */
#include "sim/platform_sim_script.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>

#include "sim/platform_sim_cp850.h"

namespace {

struct CommandName {
  const char* word;
  ScriptCommand command;
};
//  word       command
constexpr CommandName COMMAND_NAMES[] = {
    {"key", SCRIPT_KEY},         {"type", SCRIPT_TYPE}, {"press", SCRIPT_PRESS},
    {"release", SCRIPT_RELEASE}, {"shot", SCRIPT_SHOT},
};

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string lineError(int number, const std::string& what) {
  return "line " + std::to_string(number) + ": " + what;
}

// One line of the script; false with *error for a bad one.
bool parseLine(int number, const std::string& line, std::vector<ScriptLine>* lines,
               std::string* error) {
  size_t start = 0;
  while (start < line.size() && isBlank(line[start])) ++start;
  if (start == line.size() || line[start] == '#') return true;
  size_t end = start;
  while (end < line.size() && !isBlank(line[end])) ++end;
  const std::string word = line.substr(start, end - start);
  const CommandName* found = nullptr;
  for (const CommandName& name : COMMAND_NAMES) {
    if (word == name.word) found = &name;
  }
  if (!found) {
    *error = lineError(number, "unknown command \"" + word + "\"");
    return false;
  }
  // The argument of type is the rest of the line after one blank; the others drop the blanks
  // around theirs.
  std::string argument = end < line.size() ? line.substr(end + 1) : "";
  // The argument of "   key   enter  " is "  enter  " before the trimming and "enter" after it,
  // while "type  x" keeps " x" and gives two keystrokes.
  if (found->command != SCRIPT_TYPE) {
    while (!argument.empty() && isBlank(argument.back())) argument.pop_back();
    size_t first = 0;
    while (first < argument.size() && isBlank(argument[first])) ++first;
    argument.erase(0, first);
  }
  // "type" with two blanks behind it passes, as one blank is left for its text; "press" with
  // blanks alone is trimmed to nothing and fails here.
  if (argument.empty()) {
    *error = lineError(number, "\"" + word + "\" needs " +
                                   (found->command == SCRIPT_SHOT   ? "a file name"
                                    : found->command == SCRIPT_TYPE ? "a text"
                                                                    : "a key name"));
    return false;
  }
  ScriptLine parsed{number, found->command, {}, ""};
  // A shot is done before the conversion, so its path keeps the UTF-8 bytes of the script and may
  // hold characters that code page 850 lacks.
  if (found->command == SCRIPT_SHOT) {
    parsed.path = argument;
    lines->push_back(std::move(parsed));
    return true;
  }
  std::string text;
  // The key lookups below work on code page 850 bytes, so an e acute has to shrink from two bytes
  // to 0x82 first.
  if (!utf8ToCp850(argument, &text)) {
    *error = lineError(
        number, "\"" + argument + "\" is not UTF-8 text of characters that code page 850 has");
    return false;
  }
  if (found->command == SCRIPT_TYPE) {
    for (char c : text) parsed.keys.push_back(simKeyForChar(static_cast<uint8_t>(c)));
  } else {
    SimKey key{};
    if (!simKeyByName(text, &key)) {
      *error = lineError(number, "unknown key name \"" + argument + "\"");
      return false;
    }
    parsed.keys.push_back(key);
  }
  lines->push_back(std::move(parsed));
  return true;
}

struct ScriptRun {
  std::vector<ScriptLine> lines;
  // Index of the first line not yet fed; it only goes up.
  size_t next = 0;
  int outOfInputStatus = 0;
  int shotFailedStatus = 0;
};

// Queues the next line that gives input, taking the shots before it; false when none is left.
bool feedNextLine(ScriptRun& run) {
  while (run.next < run.lines.size()) {
    // The position moves on before the line is carried out, so no line is played twice.
    const ScriptLine& line = run.lines[run.next++];
    switch (line.command) {
      case SCRIPT_SHOT:
        if (!simWritePng(line.path, SCRIPT_SHOT_SCALE)) {
          std::fflush(stdout);
          std::fprintf(stderr, "kalven-headless: line %d: cannot write the picture %s\n",
                       line.number, line.path.c_str());
          std::exit(run.shotFailedStatus);
        }
        // This goes on with the while loop: shots in a row are all taken in one call, before the
        // next keys are queued.
        continue;
      case SCRIPT_KEY:
      case SCRIPT_TYPE:
        for (const SimKey& key : line.keys) simTap(key);
        return true;
      case SCRIPT_PRESS:
        // parseLine gives press and release lines exactly one key; a list built by hand must do
        // the same.
        simPress(line.keys[0]);
        return true;
      case SCRIPT_RELEASE:
        simRelease(line.keys[0]);
        return true;
    }
  }
  return false;
}

}  // namespace

bool parseKeyScript(const std::string& text, std::vector<ScriptLine>* lines, std::string* error) {
  // After a failure the list still holds the good lines before the bad one.
  lines->clear();
  size_t at = 0;
  int number = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    // A last line without a line end runs to the end of the text; at then becomes size + 1, which
    // ends the loop.
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!parseLine(++number, line, lines, error)) return false;
    at = end + 1;
  }
  return true;
}

void runKeyScript(std::vector<ScriptLine> lines, int outOfInputStatus, int shotFailedStatus) {
  auto run = std::make_shared<ScriptRun>();
  run->lines = std::move(lines);
  run->outOfInputStatus = outOfInputStatus;
  run->shotFailedStatus = shotFailedStatus;
  // Both callbacks share ownership of the run, so its position outlives this function.
  simSetInputHook([run] { return feedNextLine(*run); });
  simSetOutOfInput([run] {
    std::fflush(stdout);
    std::exit(run->outOfInputStatus);
  });
}
