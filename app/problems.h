// The words of each problem a conversion reports (convert/convert.h): one table, with a row for
// each problem code. A new code needs its row here and nothing else in the shell.
#pragma once
#include <string>

#include "convert/convert.h"

struct ProblemWords {
  ProblemCode code;
  // The console line of batch mode, exactly as written; "%d" stands for the problem's number.
  const char* console;
  // The error box of the interactive mode (at most 27 characters); null: the console line is
  // written in the interactive mode too.
  const char* box;
  // In batch mode the byte offset follows on standard error (app/report.h).
  bool offsetOnStderr;
};

// The row of code.
const ProblemWords& problemWords(ProblemCode code);

// The console text of the problem: its row's line with the number put in.
std::string problemConsoleText(const Problem& problem);
