#include "app/conversion.h"

#include <cerrno>
#include <new>

#include "app/entry.h"
#include "app/report.h"
#include "convert/stream.h"
#include "files/files.h"
#include "memo/doc_to_rtf.h"
#include "rtf/rtf_to_doc.h"

ConversionOutcome convertRtfStaged(std::FILE* in, std::FILE* out) {
  int error = 0;
  FilePtr staging(fileOpenStaging(&error));
  ConversionOutcome outcome = convertRtfStream(in, staging.get(), out);
  if (!staging && error == ENOMEM) outcome.outOfMemory = true;
  return outcome;
}

namespace {

// The conversion between the opened files, and the output put in place or not.
int convertOpened(const std::string& output, std::FILE* inStream, OutputFile& out,
                  StreamConverter convert) {
  FilePtr in(inStream);
  reportStart();
  ConversionOutcome outcome = convert(in.get(), out.stream);
  // An output that could not be written whole, or that lacks part of the input, does not take
  // the place of the file that was there. A read error ends the conversion with status 4, as a
  // write error does, after the converter's line about it.
  const bool readWhole = !std::ferror(in.get());
  in.reset();
  int error = 0;
  if (outcome.writeFailed || !readWhole) {
    error = outputAbort(out);
  } else if (!outputCommit(out, &error)) {
    outcome.writeFailed = true;
  }
  reportEnd(outcome);
  if (outcome.writeFailed) reportWriteFailure(output, outcome.outOfMemory ? ENOMEM : error);
  if (!outcome.writeFailed && out.folderError != 0) {
    reportFolderNotFlushed(output, out.folderError);
    return EXIT_WRITE_FAILED;
  }
  return readWhole ? conversionExitStatus(outcome) : EXIT_WRITE_FAILED;
}

// Out of memory is a conversion that could not be written, like any other.
int endOutOfMemory(const std::string& output, OutputFile& out) {
  const bool started = out.stream != nullptr;
  outputAbort(out);
  if (started) reportEnd(ConversionOutcome{false, true});
  reportWriteFailure(output, ENOMEM);
  if (!BatchMode) outputSettle();
  return EXIT_WRITE_FAILED;
}

}  // namespace

int convertFile(const std::string& input, const std::string& output, StreamConverter convert) {
  int error = 0;
  OutputFile out;
  try {
    FilePtr in(fileOpenInput(input.c_str(), &error));
    if (!in) {
      if (error == ENOMEM) return endOutOfMemory(output, out);
      reportCannotOpenInput(input, error);
      return EXIT_CANNOT_OPEN;
    }
    // A conversion onto its own input would read what it writes: refused before the output
    // is touched.
    if (fileSameFile(input.c_str(), output.c_str())) {
      in.reset();
      reportSameFile(input, output);
      return EXIT_CANNOT_OPEN;
    }
    if (!outputOpen(out, output.c_str(), &error)) {
      in.reset();
      if (error == ENOMEM) return endOutOfMemory(output, out);
      reportCannotOpenOutput(output, error);
      return EXIT_CANNOT_OPEN;
    }
    const int status = convertOpened(output, in.release(), out, convert);
    if (!BatchMode) outputSettle();
    return status;
  } catch (const std::bad_alloc&) {
    return endOutOfMemory(output, out);
  }
}

int convertDocToRtf() { return convertFile(DocFileName, RtfFileName, convertDocStream); }

int convertRtfToDoc() { return convertFile(RtfFileName, DocFileName, convertRtfStaged); }
