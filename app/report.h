// How the program tells the user what happens. This is the one place where batch and
// interactive reporting part: console lines in batch mode, the word "RUNNING" and error boxes
// on the palmtop screen otherwise. It implements the converters' reports (convert/report.h)
// and adds the ones the shell makes around a conversion.
#pragma once
#include "convert/report.h"

// A file of the conversion cannot be opened. Batch mode: the short usage and exit status 2
// (does not return). Interactive: "Unable to open INFILE" or "Unable to open OUTFILE".
void reportCannotOpenInput();
void reportCannotOpenOutput();
// Input and output are the same file. Batch mode: a line, the short usage and exit status 2
// (does not return). Interactive: an error box.
void reportSameFile();

// Batch: "\nRUNNING...\n" and one more line end. Interactive: "RUNNING" at (570, 180).
void reportStart();
// Batch: "\nDONE...\n" and one more line end, or a line saying the output could not be written.
// Interactive: "Unable to write OUTFILE" when it could not, then "RUNNING" drawn again.
void reportEnd(const ConversionOutcome& outcome);
