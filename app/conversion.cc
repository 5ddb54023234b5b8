#include "app/conversion.h"

#include "app/entry.h"
#include "app/report.h"
#include "convert/stream.h"
#include "files/files.h"
#include "memo/doc_to_rtf.h"
#include "rtf/rtf_to_doc.h"

ConversionOutcome convertRtfStaged(std::FILE* in, std::FILE* out) {
  int error = 0;
  FilePtr staging(fileOpenStaging(&error));
  return convertRtfStream(in, staging.get(), out);
}

int convertFile(const std::string& input, const std::string& output, StreamConverter convert) {
  int error = 0;
  FilePtr in(fileOpenInput(input.c_str(), &error));
  if (!in) {
    reportCannotOpenInput(input, error);
    return EXIT_CANNOT_OPEN;
  }
  // A conversion onto its own input would read what it writes: refused before the output is
  // touched.
  if (fileSameFile(input.c_str(), output.c_str())) {
    in.reset();
    reportSameFile(input, output);
    return EXIT_CANNOT_OPEN;
  }
  OutputFile out;
  if (!outputOpen(out, output.c_str(), &error)) {
    in.reset();
    reportCannotOpenOutput(output, error);
    return EXIT_CANNOT_OPEN;
  }

  reportStart();
  ConversionOutcome outcome = convert(in.get(), out.stream);
  // An output that could not be written whole, or that lacks part of the input, does not take
  // the place of the file that was there.
  const bool readWhole = !std::ferror(in.get());
  in.reset();
  if (outcome.writeFailed || !readWhole) {
    outputAbort(out);
  } else if (!outputCommit(out, &error)) {
    outcome.writeFailed = true;
  }
  reportEnd(outcome);
  return conversionExitStatus(outcome);
}

int convertDocToRtf() { return convertFile(DocFileName, RtfFileName, convertDocStream); }

int convertRtfToDoc() { return convertFile(RtfFileName, DocFileName, convertRtfStaged); }
