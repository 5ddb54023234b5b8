#include "app/conversion.h"

#include "app/entry.h"
#include "app/report.h"
#include "files/files.h"

namespace {

// The streams of the files this shell opens are unbuffered: the converters read and write in
// large blocks of their own, which then go to the system as they are, without a copy through a
// stream buffer. (Set before the first read or write.)
void unbuffered(std::FILE* file) { std::setvbuf(file, nullptr, _IONBF, 0); }

bool writeWhole(std::FILE* file, const uint8_t* bytes, size_t size) {
  return std::fwrite(bytes, 1, size, file) == size;
}

class FileSource final : public Source {
 public:
  explicit FileSource(std::FILE* file) : file_(file) {}
  size_t read(uint8_t* dest, size_t size) override { return std::fread(dest, 1, size, file_); }
  bool failed() const override { return std::ferror(file_) != 0; }

 private:
  std::FILE* file_;
};

class FileSink final : public Sink {
 public:
  explicit FileSink(std::FILE* file) : file_(file) {}
  bool write(const uint8_t* bytes, size_t size) override { return writeWhole(file_, bytes, size); }

 private:
  std::FILE* file_;
};

// The staging file: written, rewound and read back.
class FileScratch final : public Scratch {
 public:
  explicit FileScratch(std::FILE* file) : file_(file) {}
  bool write(const uint8_t* bytes, size_t size) override { return writeWhole(file_, bytes, size); }
  bool rewind() override { return std::fseek(file_, 0, SEEK_SET) == 0; }
  size_t read(uint8_t* dest, size_t size) override { return std::fread(dest, 1, size, file_); }
  bool failed() const override { return std::ferror(file_) != 0; }

 private:
  std::FILE* file_;
};

// What a stream still holds is written out: a failure there fails the conversion too.
ConversionOutcome flushed(ConversionOutcome outcome, std::FILE* out) {
  if (std::fflush(out) != 0 || std::ferror(out)) outcome.writeFailed = true;
  return outcome;
}

}  // namespace

ConversionOutcome convertDocFile(std::FILE* in, std::FILE* out, const Reporter& reporter) {
  FileSource doc(in);
  FileSink rtf(out);
  return flushed(memoToRtf(doc, rtf, reporter), out);
}

ConversionOutcome convertRtfFile(std::FILE* in, std::FILE* out, const Reporter& reporter) {
  int error = 0;
  FilePtr staging(fileOpenStaging(&error));
  if (!staging) {
    reporter.report(Problem{PROBLEM_NO_SCRATCH, 0, 0});
    return ConversionOutcome{false, true};
  }
  unbuffered(staging.get());
  FileSource rtf(in);
  FileSink doc(out);
  FileScratch body(staging.get());
  return flushed(rtfToMemo(rtf, doc, body, reporter), out);
}

int convertFile(const std::string& input, const std::string& output, FileConverter convert) {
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

  unbuffered(in.get());
  unbuffered(out.stream);
  reportStart();
  const ShellReporter reporter(input);
  ConversionOutcome outcome = convert(in.get(), out.stream, reporter);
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

int convertBytes(bool docToRtf, std::span<const uint8_t> bytes, const std::string& input,
                 std::vector<uint8_t>& output) {
  output.clear();
  reportStart();
  const ShellReporter reporter(input);
  const ConversionOutcome outcome =
      docToRtf ? memoToRtf(bytes, output, reporter) : rtfToMemo(bytes, output, reporter);
  if (outcome.writeFailed) output.clear();
  reportEnd(outcome);
  return conversionExitStatus(outcome);
}

int convertDocToRtf() { return convertFile(DocFileName, RtfFileName, convertDocFile); }

int convertRtfToDoc() { return convertFile(RtfFileName, DocFileName, convertRtfFile); }
