// One conversion between two named files, the same for both directions: the files are opened
// here (through files/files.h) and adapted to the library's Source, Sink and Scratch
// (convert/convert.h), a conversion onto its own input is refused, and the library's converter
// runs between the start and end reports.
#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "convert/convert.h"

// A stream that is closed when its owner goes.
struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// An open input as a Source: first the bytes already read of it (ahead: the start of an input
// that cannot be read twice, read to tell its kind), then the rest of the stream. Failed when
// a read of the stream failed.
class FileSource final : public Source {
 public:
  explicit FileSource(std::FILE* file, std::string ahead = {})
      : file_(file), ahead_(std::move(ahead)) {}
  size_t read(uint8_t* dest, size_t size) override;
  bool failed() const override;
  bool canReadAhead() const override;

 private:
  std::FILE* file_;
  std::string ahead_;
  size_t at_ = 0;
};

// A converter of the library from an input into an open stream, reporting to reporter:
// memoToRtf, or rtfToMemo, which writes the body straight into an output that can be written at
// an offset (fileCanWriteAt) and stages it in the program's staging file for any other. What out
// still buffers is flushed.
using FileConverter = ConversionOutcome (*)(Source& in, std::FILE* out, const Reporter& reporter);
ConversionOutcome convertDocFile(Source& in, std::FILE* out, const Reporter& reporter);
// Where the body is staged but no staging file can be had, nothing is written and the
// conversion has failed.
ConversionOutcome convertRtfFile(Source& in, std::FILE* out, const Reporter& reporter);

// Converts the file input into the file output with convert, which reads RTF when readsRtf.
// Returns the exit status of the conversion: EXIT_CLEAN, EXIT_BAD_CONTENT, EXIT_WRITE_FAILED,
// or EXIT_CANNOT_OPEN when it was refused (reported; nothing was written). Refused are: an
// input that cannot be opened (a folder too), an input of the other direction (RTF is what
// begins with "{\rtf", after an optional UTF-8 byte order mark and white space, which are not
// converted), and input and output that are one file; then an output that cannot be opened.
// In batch mode the name "-" is standard input as the input and standard output as the
// output (in the interactive mode it is a file). The output takes the place of an existing
// file only when the input was read to its end and everything was written (outputOpen,
// files/files.h); else the file that was there stays as it was, and a new name is not created.
[[nodiscard]] int convertFile(const std::string& input, const std::string& output,
                              FileConverter convert, bool readsRtf);

// One conversion of bytes in memory (a Memo document to RTF when docToRtf, else RTF to a Memo
// document) with the reports and the exit status of the same conversion of a file named input
// into one named output: an input of the other direction refused, the start and end reports,
// each problem's, what was not kept; the body staged in memory. converted receives what the
// conversion wrote (it is emptied first), and nothing when it could not be written completely.
[[nodiscard]] int convertBytes(bool docToRtf, std::span<const uint8_t> bytes,
                               const std::string& input, const std::string& output,
                               std::vector<uint8_t>& converted);

// DocFileName into RtfFileName, and RtfFileName into DocFileName.
[[nodiscard]] int convertDocToRtf();
[[nodiscard]] int convertRtfToDoc();
