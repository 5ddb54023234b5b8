#include "app/entry.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string_view>

#include "app/conversion.h"
#include "app/report.h"
#include "app/shell.h"
#include "files/files.h"
#include "ui/draw.h"

uint16_t BatchMode;
uint16_t BatchDocToRtf;
uint16_t QuietLosses;
std::string DocFileName;
std::string RtfFileName;

namespace {

struct DirectionSwitch {
  std::string_view text;
  bool docToRtf;
};
//  switch  Memo document to RTF
const std::array<DirectionSwitch, 8> DIRECTION_SWITCHES = {{
    {"/d", true},
    {"/D", true},
    {"-d", true},
    {"-D", true},
    {"/r", false},
    {"/R", false},
    {"-r", false},
    {"-R", false},
}};

constexpr std::array<std::string_view, 3> HELP_SWITCHES = {"--help", "-h", "/?"};
constexpr std::string_view VERSION_SWITCH = "--version";
constexpr std::string_view QUIET_SWITCH = "-q";

// The banner is where the program's version is written down: the package reads it there too.
constexpr std::string_view BANNER = "KALVEN 1.0 - Memo documents of the HP 100LX to RTF and back";
constexpr std::string_view BANNER_NAME = "KALVEN ";
static_assert(BANNER.substr(0, BANNER_NAME.size()) == BANNER_NAME);
constexpr std::string_view VERSION =
    BANNER.substr(BANNER_NAME.size(), BANNER.find(' ', BANNER_NAME.size()) - BANNER_NAME.size());

constexpr const char* USAGE_LINES[] = {
    "",
    BANNER.data(),
    "",
    "",
    "KALVEN [/d]|[/r] [infile] [outfile]",
    "",
    "/d /r     : Batch-Mode (for Desktop)",
    "/d means DOC to RTF  - /r means RTF to DOC",
    "infile    : Input-File",
    "outfile   : Output-File",
    "",
};

// The extensions of the files a folder receives.
constexpr std::string_view RTF_EXTENSION = ".rtf";
constexpr std::string_view DOC_EXTENSION = ".doc";

void printUsage() {
  for (const char* line : USAGE_LINES) std::printf("%s\n", line);
  std::fflush(stdout);
}

// Written as a switch: "-" or "/" and more, where a "/" begins no path of several names.
bool looksLikeSwitch(std::string_view arg) {
  if (arg.size() < 2) return false;
  return arg[0] == '-' || (arg[0] == '/' && arg.find('/', 1) == std::string_view::npos);
}

// The last name is a folder to convert into: "-" is standard output, whatever the folder has.
bool namesFolder(const char* name) { return name != STANDARD_STREAM_NAME && fileIsFolder(name); }

// names: the arguments after the switch. Batch mode takes two names, or names that end with
// an existing folder.
void chooseMode(std::string_view first, int names, char** name) {
  BatchMode = 0;
  BatchDocToRtf = 0;
  if (names < 2) return;
  if (names > 2 && !namesFolder(name[names - 1])) return;
  for (const DirectionSwitch& s : DIRECTION_SWITCHES) {
    if (s.text == first) {
      BatchMode = 1;
      BatchDocToRtf = s.docToRtf;
      return;
    }
  }
}

// One batch conversion from input into output; messages go to standard error when the
// document goes to standard output.
int convertNamed(const std::string& input, const std::string& output) {
  MessagesToStderr = output == STANDARD_STREAM_NAME || fileIsStandardOutput(output.c_str());
  if (BatchDocToRtf) {
    DocFileName = input;
    RtfFileName = output;
    return convertDocToRtf();
  }
  RtfFileName = input;
  DocFileName = output;
  return convertRtfToDoc();
}

// The file in folder that input is converted into: input's own name, its extension (from its
// last dot, unless the name begins there) replaced by the output's.
std::string outputInFolder(const std::string& folder, const std::string& input) {
  std::string own = fileOwnName(input.c_str());
  const size_t dot = own.rfind('.');
  if (dot != std::string::npos && dot > 0) own.resize(dot);
  own += BatchDocToRtf ? RTF_EXTENSION : DOC_EXTENSION;
  const bool endsInSeparator = *fileOwnName(folder.c_str()) == '\0';
  return folder + (endsInSeparator ? "" : "/") + own;
}

// Each input into the folder, under a line with its name; the highest status of them. A signal
// that came once an output was in place ends the run there.
int convertIntoFolder(int inputs, char** input, const std::string& folder) {
  int status = EXIT_CLEAN;
  for (int i = 0; i < inputs && !outputInterrupted(); ++i) {
    const std::string output = outputInFolder(folder, input[i]);
    MessagesToStderr = fileIsStandardOutput(output.c_str());
    std::fprintf(batchConsole(), "%s:\n", input[i]);
    status = std::max(status, convertNamed(input[i], output));
  }
  return status;
}

}  // namespace

int appMain(int argc, char** argv) {
  int first = 1;
  QuietLosses = 0;
  MessagesToStderr = 0;
  if (first < argc && argv[first] == QUIET_SWITCH) {
    QuietLosses = 1;
    ++first;
  }
  const std::string_view command = first < argc ? argv[first] : "";
  if (std::find(HELP_SWITCHES.begin(), HELP_SWITCHES.end(), command) != HELP_SWITCHES.end()) {
    printUsage();
    return EXIT_CLEAN;
  }
  if (command == VERSION_SWITCH) {
    std::printf("kalven %.*s\n", static_cast<int>(VERSION.size()), VERSION.data());
    std::fflush(stdout);
    return EXIT_CLEAN;
  }
  const int names = first < argc ? argc - first - 1 : 0;
  char** name = argv + first + 1;
  chooseMode(command, names, name);
  if (BatchMode) {
    if (names == 2 && !namesFolder(name[1])) return convertNamed(name[0], name[1]);
    return convertIntoFolder(names - 1, name, name[names - 1]);
  }
  if (!isPalmtop()) {
    const bool known = std::any_of(DIRECTION_SWITCHES.begin(), DIRECTION_SWITCHES.end(),
                                   [&](const DirectionSwitch& s) { return s.text == command; });
    if (!known && looksLikeSwitch(command)) {
      std::fprintf(stderr, "kalven: unknown switch \"%.*s\"\n", static_cast<int>(command.size()),
                   command.data());
    }
    printUsage();
    return EXIT_NOT_PALMTOP;
  }
  runInteractive();
}

void writeShortUsage() {
  std::FILE* console = batchConsole();
  std::fwrite(BATCH_SHORT_USAGE.data(), 1, BATCH_SHORT_USAGE.size(), console);
  std::fflush(console);
}
