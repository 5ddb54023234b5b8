/*
 * Keeps the wording of the conversion problems in one constant table and hands out a whole row or
 * the finished console text. The problem code is used directly as the index, with neither a search
 * nor a range check, so callers must pass a code below PROBLEM_CODES. Two compile-time checks
 * guard the table, and a misplaced row or an overlong box text stops the build.
 */
#include "app/problems.h"

#include <array>

#include "app/boxes.h"

namespace {

// clang-format off
//  code                    console line                                          error box
constexpr std::array<ProblemWords, PROBLEM_CODES> PROBLEM_WORDS = {{
    {PROBLEM_UNKNOWN_OBJECT, "\nERROR : unknown GLED-Object in Document !\n\n",    "ERROR : unknown GLED-Object", false},
    {PROBLEM_OBJECT_CUT,     "\nERROR : the Document ends inside a GLED-Object !\n\n", "ERROR : GLED-Object cut off", false},
    {PROBLEM_DOC_UNREADABLE, "\nERROR : the input file could not be read completely !\n\n", "Unable to read INFILE", false},
    {PROBLEM_PARSE_ERROR,    "error %d parsing rtf\n",                              nullptr,                       true},
    {PROBLEM_RTF_UNREADABLE, "\nERROR : the RTF file could not be read completely !\n", "Unable to read INFILE", false},
    {PROBLEM_PAGE_TEXT_CUT,  "\nERROR : header or footer text longer than 79 bytes, cut there !\n", "Header or footer cut", false},
    {PROBLEM_SCRATCH_FAILED, "\nERROR : the temporary body file could not be written completely !\n", "Unable to write TEMPFILE", false},
    {PROBLEM_NO_SCRATCH,     "\nERROR : no temporary file for the body could be created !\n", "No TEMPFILE for the body", false},
}};
// clang-format on

constexpr bool rowsStandInCodeOrder() {
  for (size_t i = 0; i < PROBLEM_WORDS.size(); ++i) {
    // A row left out at the end is filled with zeros, so its code 0 differs from its index and the
    // check fails. The null test matters because problemConsoleText builds a string from console.
    if (PROBLEM_WORDS[i].code != i || PROBLEM_WORDS[i].console == nullptr) return false;
  }
  return true;
}
static_assert(rowsStandInCodeOrder(), "one row for each problem code, in the order of the codes");

constexpr bool boxesFit() {
  for (const ProblemWords& row : PROBLEM_WORDS) {
    // A null box has no length to measure and is skipped. "ERROR : unknown GLED-Object" has
    // exactly 27 characters.
    if (row.box != nullptr && std::char_traits<char>::length(row.box) > ERROR_TEXT_MAX) {
      return false;
    }
  }
  return true;
}
static_assert(boxesFit(), "an error box holds ERROR_TEXT_MAX characters");

}  // namespace

const ProblemWords& problemWords(ProblemCode code) { return PROBLEM_WORDS[code]; }

std::string problemConsoleText(const Problem& problem) {
  std::string text = problemWords(problem.code).console;
  // Only the first "%d" is replaced, so number 7 gives "error 7 parsing rtf"; a row without one
  // passes unchanged.
  if (const size_t at = text.find("%d"); at != std::string::npos) {
    text.replace(at, 2, std::to_string(problem.number));
  }
  return text;
}
