/*
 * Turns the events of a conversion into console lines or into boxes and the word "RUNNING", with
 * BatchMode choosing between them. reportStart comes first, because it clears the loss counts that
 * all reporters share. ShellReporter then passes on problems and adds to those counts, reportEnd
 * closes the display, and reportLosses makes one line of the counts. Batch code flushes the
 * console before it writes to standard error, so that the messages keep their order when both
 * streams end in the same place.
 */
#include "app/report.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/boxes.h"
#include "app/entry.h"
#include "app/problems.h"
#include "ui/draw.h"

uint16_t MessagesToStderr;

// The flag is read at each call, so it has to be set before the first message, or the messages
// would be split between two streams.
std::FILE* batchConsole() { return MessagesToStderr ? stderr : stdout; }

namespace {

// What the conversion under way reported it could not keep (ShellReporter::lost).
std::array<uint64_t, LOSS_KINDS> Losses;

// The words of the loss line, each a format of the count: for one, and for more.
struct LossWords {
  // Each format takes exactly one unsigned long long, which reportLosses passes.
  const char* one;
  const char* many;
};
// clang-format off
// In the order of LossKind.
//   one                                            more
constexpr std::array<LossWords, LOSS_KINDS> LOSS_WORDS = {{
    {"italic (%llu run)",                           "italic (%llu runs)"},
    {"strikethrough (%llu run)",                    "strikethrough (%llu runs)"},
    {"small capitals (%llu run)",                   "small capitals (%llu runs)"},
    {"superscript (%llu run)",                      "superscript (%llu runs)"},
    {"subscript (%llu run)",                        "subscript (%llu runs)"},
    {"hidden text (%llu character)",                "hidden text (%llu characters)"},
    {"%llu picture",                                "%llu pictures"},
    {"%llu object",                                 "%llu objects"},
    {"%llu field (as its text)",                    "%llu fields (as their text)"},
    {"%llu table (as tab-separated rows)",          "%llu tables (as tab-separated rows)"},
    {"%llu character as \"?\"",                     "%llu characters as \"?\""},
    {"header text past 79 bytes (%llu character)",  "header text past 79 bytes (%llu characters)"},
    {"footer text past 79 bytes (%llu character)",  "footer text past 79 bytes (%llu characters)"},
}};
// clang-format on

constexpr int16_t RUNNING_X = 570;
constexpr int16_t RUNNING_Y = 180;

// Both drawings use the exclusive-or rule the key bar leaves, so that the second one erases the
// first even when an error box in between left the ordinary rule behind.
void drawRunning() {
  if (Drawing.rule != RULE_XOR) setRule(RULE_XOR);
  drawText(RUNNING_X, RUNNING_Y, "RUNNING");
}

// The reason a file cannot be opened, said shortly for an error box.
std::string shortReason(int error) {
  // The words are short because the name and the reason share one box. The system's own text in
  // the default case may be longer, and showNamedError then falls back to a shorter form.
  switch (error) {
    case ENOENT:
      return "not found";
    case EACCES:
    case EPERM:
      return "no permission";
    case EISDIR:
      return "a folder";
    case ENOTDIR:
      return "no such folder";
    case EROFS:
      return "read-only disk";
    case ENOSPC:
      return "disk full";
    case ENAMETOOLONG:
      return "name too long";
    default:
      return error != 0 ? std::strerror(error) : "cannot be opened";
  }
}

// "NAME: REASON" where that fits in the box, else "BOX: REASON", else "Unable to open BOX".
void showNamedError(const std::string& name, const char* box, const std::string& reason) {
  // Each test measures the text made by the line before it. With a limit of 27, "letter.doc: not
  // found" has 21 characters and stays, while a name of 20 characters would give 31 and becomes
  // "INFILE: not found". An empty name fails both tests and ends at "Unable to open INFILE".
  std::string text = name + ": " + reason;
  if (name.empty() || text.size() > ERROR_TEXT_MAX) text = std::string(box) + ": " + reason;
  if (name.empty() || text.size() > ERROR_TEXT_MAX) text = std::string("Unable to open ") + box;
  showError(text.c_str());
}

// role: "input" or "output"; box: "INFILE" or "OUTFILE".
void reportCannotOpen(const char* role, const char* box, const std::string& name, int error) {
  if (BatchMode) {
    std::fflush(batchConsole());
    // An error of 0 means that the reason is not known; strerror would describe it as a success.
    std::fprintf(stderr, "kalven: cannot open %s \"%s\": %s\n", role, name.c_str(),
                 error != 0 ? std::strerror(error) : "cannot be opened");
    writeShortUsage();
    return;
  }
  showNamedError(name, box, shortReason(error));
}

}  // namespace

void reportCannotOpenInput(const std::string& name, int error) {
  reportCannotOpen("input", "INFILE", name, error);
}

void reportCannotOpenOutput(const std::string& name, int error) {
  reportCannotOpen("output", "OUTFILE", name, error);
}

void reportWrongInput(const std::string& name, bool isRtf) {
  if (BatchMode) {
    std::fflush(batchConsole());
    if (isRtf) {
      std::fprintf(stderr, "kalven: \"%s\" is an RTF file: convert it with /r\n", name.c_str());
    } else {
      std::fprintf(stderr,
                   "kalven: \"%s\" is not an RTF file (it does not begin with {\\rtf): nothing "
                   "converted\n",
                   name.c_str());
    }
    writeShortUsage();
    return;
  }
  // "not an RTF file" leaves room for a name of 10 characters: 10 + 2 + 15 = 27. A longer name
  // gives way to INFILE.
  showNamedError(name, "INFILE", isRtf ? "an RTF file" : "not an RTF file");
}

void reportSameFile(const std::string& input, const std::string& output) {
  if (BatchMode) {
    std::FILE* console = batchConsole();
    std::fflush(console);
    std::fprintf(stderr, "kalven: cannot open output \"%s\": the same file as the input \"%s\"\n",
                 output.c_str(), input.c_str());
    std::fputs("\nInput and output are the same file: nothing converted.\n", console);
    writeShortUsage();
    return;
  }
  // " is INFILE" takes 10 characters, so an output name of up to 17 fits. The string is kept in a
  // variable because showError gets a pointer into it.
  const std::string named = output + " is INFILE";
  showError(!output.empty() && named.size() <= ERROR_TEXT_MAX ? named.c_str()
                                                              : "INFILE is OUTFILE");
}

void reportWriteFailure(const std::string& name, int error) {
  // Without a known reason there is nothing to add to the failure line that reportEnd writes.
  if (!BatchMode || error == 0) return;
  std::fflush(batchConsole());
  std::fprintf(stderr, "kalven: cannot write output \"%s\": %s\n", name.c_str(),
               std::strerror(error));
}

void reportFolderNotFlushed(const std::string& name, int error) {
  if (!BatchMode) {
    // The box leaves out the name, so its 25 characters fit whatever the file is called.
    showError("OUTFILE folder not synced");
    return;
  }
  std::fflush(batchConsole());
  std::fprintf(stderr,
               "kalven: %s is in place, but its folder could not be flushed to the disk: %s\n",
               name.c_str(), std::strerror(error));
}

void reportStart() {
  // The counts outlive a conversion, so without this the next one would start with the losses of
  // the last.
  Losses = {};
  if (BatchMode) {
    std::fwrite(BATCH_RUNNING.data(), 1, BATCH_RUNNING.size(), batchConsole());
  } else {
    drawRunning();
  }
}

void reportEnd(const ConversionOutcome& outcome) {
  if (BatchMode) {
    std::FILE* console = batchConsole();
    // Bad content does not change this line: such a conversion still ends with "DONE...", and only
    // its exit status tells the difference.
    if (outcome.writeFailed) {
      std::fwrite(BATCH_WRITE_FAILED.data(), 1, BATCH_WRITE_FAILED.size(), console);
    } else {
      std::fwrite(BATCH_DONE.data(), 1, BATCH_DONE.size(), console);
    }
    std::fflush(console);
    return;
  }
  // The box waits for a key, so "RUNNING" is erased only after it has been closed.
  if (outcome.writeFailed) showError("Unable to write OUTFILE");
  // This erases what reportStart drew. A start without its end would leave the word on the screen,
  // and an end without a start would draw it.
  drawRunning();
}

void reportLosses(const std::string& output) {
  if (!BatchMode || QuietLosses) return;
  std::string line;
  // The kind indexes both the counts and LOSS_WORDS, so a new LossKind needs its row at the same
  // position.
  for (int kind = 0; kind < LOSS_KINDS; ++kind) {
    const uint64_t count = Losses[kind];
    if (count == 0) continue;
    // The longest format has 39 characters besides the number, and a 64-bit count has at most 20
    // digits, so 60 bytes with the final zero are enough.
    char words[80];
    std::snprintf(words, sizeof words, count == 1 ? LOSS_WORDS[kind].one : LOSS_WORDS[kind].many,
                  static_cast<unsigned long long>(count));
    // One italic run and two pictures give "italic (1 run), 2 pictures".
    line += line.empty() ? "" : ", ";
    line += words;
  }
  if (line.empty()) return;
  std::fflush(batchConsole());
  std::fprintf(stderr, "kalven: not kept in %s: %s\n", output.c_str(), line.c_str());
}

void ShellReporter::report(const Problem& problem) const {
  const ProblemWords& words = problemWords(problem.code);
  // A problem without a box, such as the parse error, goes on to the console in interactive mode
  // too.
  if (!BatchMode && words.box != nullptr) return showError(words.box);
  const std::string text = problemConsoleText(problem);
  std::FILE* console = batchConsole();
  std::fwrite(text.data(), 1, text.size(), console);
  // For error 7 at offset 120 of in.rtf this adds "kalven: error 7 at byte 120 of in.rtf" after
  // the console line.
  if (BatchMode && words.offsetOnStderr) {
    std::fflush(console);
    std::fprintf(stderr, "kalven: error %d at byte %llu of %s\n", static_cast<int>(problem.number),
                 static_cast<unsigned long long>(problem.offset), input_.c_str());
  }
}

// The method can be const because the counts belong to the file and not to the reporter. Repeated
// reports of one kind add up.
void ShellReporter::lost(LossKind kind, uint64_t count) const { Losses[kind] += count; }
