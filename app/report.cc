#include "app/report.h"

#include <cstdio>

#include "app/boxes.h"
#include "app/entry.h"
#include "ui/draw.h"

namespace {

constexpr int16_t RUNNING_X = 570;
constexpr int16_t RUNNING_Y = 180;

// Both drawings use the exclusive-or rule the key bar leaves, so that the second one erases the
// first even when an error box in between left the ordinary rule behind.
void drawRunning() {
  if (Drawing.rule != RULE_XOR) setRule(RULE_XOR);
  drawText(RUNNING_X, RUNNING_Y, "RUNNING");
}

}  // namespace

void reportCannotOpenInput() {
  if (BatchMode) exitWithBatchUsage();
  showError("Unable to open INFILE");
}

void reportCannotOpenOutput() {
  if (BatchMode) exitWithBatchUsage();
  showError("Unable to open OUTFILE");
}

void reportSameFile() {
  if (BatchMode) {
    std::fputs("\nInput and output are the same file: nothing converted.\n", stdout);
    exitWithBatchUsage();
  }
  showError("INFILE is OUTFILE");
}

void reportStart() {
  if (BatchMode) {
    std::fputs("\nRUNNING...\n\n", stdout);
  } else {
    drawRunning();
  }
}

void reportEnd(const ConversionOutcome& outcome) {
  if (BatchMode) {
    if (outcome.writeFailed) {
      std::fputs("\nERROR : the output file could not be written completely !\n\n", stdout);
    } else {
      std::fputs("\nDONE...\n\n", stdout);
    }
    std::fflush(stdout);
    return;
  }
  if (outcome.writeFailed) showError("Unable to write OUTFILE");
  drawRunning();
}

void reportUnknownObject() {
  if (BatchMode) {
    std::fputs("\nERROR : unknown GLED-Object in Document !\n\n", stdout);
  } else {
    showError("ERROR : unknown GLED-Object");
  }
}

void reportProblem(const char* consoleLine, const char* boxText) {
  if (BatchMode) {
    std::fputs(consoleLine, stdout);
    std::fputc('\n', stdout);
  } else {
    showError(boxText);
  }
}

void reportParseError(int code) { std::printf("error %d parsing rtf\n", code); }
