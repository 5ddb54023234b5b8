// How the program tells the user what happens. This is the one place where batch and
// interactive reporting part: console lines in batch mode, the word "RUNNING" and error boxes
// on the palmtop screen otherwise. It hears the converters' problems (convert/convert.h) and
// adds the reports the shell makes around a conversion.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>

#include "convert/convert.h"

// Exit statuses of the program. A conversion ends with one of 0, 2, 3 or 4.
enum ExitStatus : uint8_t {
  EXIT_CLEAN = 0,         // a clean conversion, or the user quit the interactive mode
  EXIT_NOT_PALMTOP = 1,   // an interactive start on a machine that is not the palmtop
  EXIT_CANNOT_OPEN = 2,   // a file could not be opened, or input and output are one file
  EXIT_BAD_CONTENT = 3,   // the conversion completed but met bad content
  EXIT_WRITE_FAILED = 4,  // the output could not be written completely
};

// EXIT_CLEAN, EXIT_BAD_CONTENT or EXIT_WRITE_FAILED (which wins when both happened).
constexpr int conversionExitStatus(const ConversionOutcome& outcome) {
  if (outcome.writeFailed) return EXIT_WRITE_FAILED;
  if (outcome.badContent) return EXIT_BAD_CONTENT;
  return EXIT_CLEAN;
}

// The problems of a conversion of the file input, as the user is told them (app/problems.h):
// in batch mode the problem's console line, and for a parse error then on standard error
// "kalven: error N at byte OFFSET of INPUT"; otherwise its error box, which waits for a key
// (the parse error's line goes to standard output in both modes). What the conversion could
// not keep is added up for reportLosses.
class ShellReporter final : public Reporter {
 public:
  explicit ShellReporter(std::string input) : input_(std::move(input)) {}
  void report(const Problem& problem) const override;
  void lost(LossKind kind, uint64_t count) const override;

 private:
  std::string input_;
};

// What a batch conversion writes to the console when it starts, when it ends, and instead of
// the end when the output could not be written completely.
inline constexpr std::string_view BATCH_RUNNING = "\nRUNNING...\n\n";
inline constexpr std::string_view BATCH_DONE = "\nDONE...\n\n";
inline constexpr std::string_view BATCH_WRITE_FAILED =
    "\nERROR : the output file could not be written completely !\n\n";

// The document of the batch conversion goes to standard output: its messages go to standard
// error instead.
extern uint16_t MessagesToStderr;
// Where a batch conversion's messages go: standard output, or standard error while
// MessagesToStderr is set.
std::FILE* batchConsole();

// Refusals: nothing is converted, and the caller ends the conversion with exit status 2.
//
// A file of the conversion cannot be opened, for the reason error (an errno value). Batch mode:
// "kalven: cannot open input "NAME": REASON" (or output) on standard error, then the short
// usage. Interactive: "NAME: REASON" in an error box where that fits, the reason said shortly,
// else "INFILE: REASON" (OUTFILE), else "Unable to open INFILE" ("Unable to open OUTFILE"),
// which is also the box of an empty name.
void reportCannotOpenInput(const std::string& name, int error);
void reportCannotOpenOutput(const std::string& name, int error);
// The input is not what the direction reads: an RTF to Memo conversion given a file that is no
// RTF (isRtf false), or a Memo to RTF conversion given an RTF file. Batch mode: on standard
// error "kalven: "NAME" is not an RTF file (it does not begin with {\rtf): nothing converted"
// or "kalven: "NAME" is an RTF file: convert it with /r", then the short usage. Interactive:
// "NAME: not an RTF file" or "NAME: an RTF file" in an error box where that fits, else the same
// with INFILE for the name.
void reportWrongInput(const std::string& name, bool isRtf);
// Input and output are the same file. Batch mode: a line on standard error naming both, a
// line, and the short usage. Interactive: "OUTPUT is INFILE" in an error box where that fits,
// else "INFILE is OUTFILE".
void reportSameFile(const std::string& input, const std::string& output);

// The output could not be written, for the reason error (an errno value; 0 when not known).
// Batch: "kalven: cannot write output "NAME": REASON" on standard error, where the reason is
// known. Interactive: nothing more than reportEnd's box.
void reportWriteFailure(const std::string& name, int error);
// The output is in place, but the sync of its folder failed with error. Batch: "kalven: NAME is
// in place, but its folder could not be flushed to the disk: REASON" on standard error.
// Interactive: "OUTFILE folder not synced" in an error box.
void reportFolderNotFlushed(const std::string& name, int error);

// Batch: "\nRUNNING...\n" and one more line end. Interactive: "RUNNING" at (570, 180).
void reportStart();
// Batch: "\nDONE...\n" and one more line end, or a line saying the output could not be written.
// Interactive: "Unable to write OUTFILE" when it could not, then "RUNNING" drawn again.
void reportEnd(const ConversionOutcome& outcome);
// After a conversion into the Memo document output that took its place: in batch mode, unless
// QuietLosses, one line on standard error that names what the conversion reported it could not
// keep (ShellReporter::lost), kind by kind in the order of LossKind, for example
//   kalven: not kept in letter.doc: italic (12 runs), 2 pictures, 7 characters as "?"
// Nothing when it kept everything, and nothing in the interactive mode.
void reportLosses(const std::string& output);
