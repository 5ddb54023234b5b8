#include "app/entry.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "app/conversion.h"
#include "app/shell.h"
#include "ui/draw.h"

uint16_t BatchMode;
uint16_t BatchDocToRtf;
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

constexpr const char* USAGE_LINES[] = {
    "",
    "KALVEN 1.0 - Memo documents of the HP 100LX to RTF and back",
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

void chooseMode(int argc, char** argv) {
  BatchMode = 0;
  BatchDocToRtf = 0;
  if (argc != 4) return;
  for (const DirectionSwitch& s : DIRECTION_SWITCHES) {
    if (s.text == argv[1]) {
      BatchMode = 1;
      BatchDocToRtf = s.docToRtf;
      return;
    }
  }
}

}  // namespace

int appMain(int argc, char** argv) {
  chooseMode(argc, argv);
  if (BatchMode) {
    if (BatchDocToRtf) {
      DocFileName = argv[2];
      RtfFileName = argv[3];
      return convertDocToRtf();
    }
    RtfFileName = argv[2];
    DocFileName = argv[3];
    return convertRtfToDoc();
  }
  if (!isPalmtop()) {
    for (const char* line : USAGE_LINES) std::printf("%s\n", line);
    std::fflush(stdout);
    return EXIT_NOT_PALMTOP;
  }
  runInteractive();
}

void exitWithBatchUsage() {
  std::fwrite(BATCH_SHORT_USAGE.data(), 1, BATCH_SHORT_USAGE.size(), stdout);
  std::fflush(stdout);
  std::exit(EXIT_CANNOT_OPEN);
}
