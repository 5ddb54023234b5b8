#include "app/conversion.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>
#include <string_view>
#include <utility>

#include "app/entry.h"
#include "app/report.h"
#include "files/files.h"

namespace {

constexpr uint8_t BYTE_ORDER_MARK[] = {0xEF, 0xBB, 0xBF};  // UTF-8
constexpr std::string_view RTF_START = "{\\rtf";
constexpr int END = -1;

// The output's stream is unbuffered: the converters write in large blocks of their own, which
// then go to the system as they are, without a copy through a stream buffer. (Set before the
// first write.) The input and the staging file are read with fileRead, which fills the
// converters' blocks straight from the system.
void unbuffered(std::FILE* file) { std::setvbuf(file, nullptr, _IONBF, 0); }

bool writeWhole(std::FILE* file, const uint8_t* bytes, size_t size) {
  return std::fwrite(bytes, 1, size, file) == size;
}

// An output that is a regular file can also be written at an offset (fileWriteAt).
class FileSink final : public Sink {
 public:
  explicit FileSink(std::FILE* file) : file_(file), canWriteAt_(fileCanWriteAt(file)) {}
  bool write(const uint8_t* bytes, size_t size) override { return writeWhole(file_, bytes, size); }
  bool canWriteAt() const override { return canWriteAt_; }
  bool writeAt(uint64_t offset, const uint8_t* bytes, size_t size) override {
    return fileWriteAt(file_, offset, bytes, size);
  }

 private:
  std::FILE* file_;
  bool canWriteAt_;
};

// The staging file: written, rewound and read back.
class FileScratch final : public Scratch {
 public:
  explicit FileScratch(std::FILE* file) : file_(file) {}
  bool write(const uint8_t* bytes, size_t size) override { return writeWhole(file_, bytes, size); }
  bool rewind() override { return std::fseek(file_, 0, SEEK_SET) == 0; }
  size_t read(uint8_t* dest, size_t size) override { return fileRead(file_, dest, size); }
  bool failed() const override { return std::ferror(file_) != 0; }

 private:
  std::FILE* file_;
};

// What a stream still holds is written out: a failure there fails the conversion too.
ConversionOutcome flushed(ConversionOutcome outcome, std::FILE* out) {
  if (std::fflush(out) != 0 || std::ferror(out)) outcome.writeFailed = true;
  return outcome;
}

bool isWhiteSpace(int c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// "-" stands for a standard stream on the command line; a name typed in a dialog is a file.
bool isStandardStream(const std::string& name) { return BatchMode && name == STANDARD_STREAM_NAME; }

bool isOwnInput(const std::string& input, const std::string& output) {
  const bool standardIn = isStandardStream(input);
  const bool standardOut = isStandardStream(output);
  // Both: one regular file read and written through them (- - < a.doc >> a.doc), seen where
  // the system names standard input's file /dev/stdin (no such name on Windows).
  if (standardIn && standardOut) return fileIsOnStandardStream(STANDARD_OUTPUT, "/dev/stdin");
  if (standardIn) return fileIsOnStandardStream(STANDARD_INPUT, output.c_str());
  if (standardOut) return fileIsOnStandardStream(STANDARD_OUTPUT, input.c_str());
  return fileSameFile(input.c_str(), output.c_str());
}

std::FILE* openInput(const std::string& name, int* error) {
  return isStandardStream(name) ? fileOpenStandardInput(error) : fileOpenInput(name.c_str(), error);
}

// Whether the bytes that next() hands out one at a time (END at the end) are RTF: after an
// optional UTF-8 byte order mark and white space they begin with "{\rtf". *skipped: the bytes of
// the mark and the white space, which are no text.
template <typename Next>
bool startsAsRtf(Next next, size_t* skipped) {
  int c = next();
  size_t mark = 0;
  while (mark < sizeof BYTE_ORDER_MARK && c == BYTE_ORDER_MARK[mark]) {
    ++mark;
    c = next();
  }
  bool isRtf = mark == 0 || mark == sizeof BYTE_ORDER_MARK;
  *skipped = mark;
  while (isRtf && isWhiteSpace(c)) {
    ++*skipped;
    c = next();
  }
  for (size_t i = 0; isRtf && i < RTF_START.size(); ++i) {
    isRtf = c == static_cast<uint8_t>(RTF_START[i]);
    c = next();
  }
  return isRtf;
}

// Whether the input is RTF (startsAsRtf). Leaves the stream where its document begins: at that
// "{" for RTF, else where it was. An input that cannot be read twice (a pipe, a terminal) is
// read once: *ahead receives the bytes of its document that were read to tell.
bool inputIsRtf(std::FILE* in, std::string* ahead) {
  fpos_t start;
  size_t skipped = 0;
  if (!fileCanSeek(in) || std::fgetpos(in, &start) != 0) {
    const bool isRtf = startsAsRtf(
        [in, ahead] {
          const int c = std::fgetc(in);
          if (c != EOF) ahead->push_back(static_cast<char>(c));
          return c;
        },
        &skipped);
    if (isRtf) ahead->erase(0, skipped);
    return isRtf;
  }
  const bool isRtf = startsAsRtf([in] { return std::fgetc(in); }, &skipped);
  if (std::fsetpos(in, &start) != 0) return isRtf;
  if (isRtf) {
    for (size_t i = 0; i < skipped; ++i) std::fgetc(in);
  }
  return isRtf;
}

}  // namespace

size_t FileSource::read(uint8_t* dest, size_t size) {
  const size_t n = std::min(size, ahead_.size() - at_);
  std::memcpy(dest, ahead_.data() + at_, n);
  at_ += n;
  return n + fileRead(file_, dest + n, size - n);
}

bool FileSource::failed() const { return std::ferror(file_) != 0; }

// A file that can seek is one on storage; a pipe or a terminal can wait for ever.
bool FileSource::canReadAhead() const { return fileCanSeek(file_); }

ConversionOutcome convertDocFile(Source& doc, std::FILE* out, const Reporter& reporter) {
  FileSink rtf(out);
  return flushed(memoToRtf(doc, rtf, reporter), out);
}

ConversionOutcome convertRtfFile(Source& rtf, std::FILE* out, const Reporter& reporter) {
  FileSink doc(out);
  if (doc.canWriteAt()) return flushed(rtfToMemo(rtf, doc, reporter), out);
  int error = 0;
  FilePtr staging(fileOpenStaging(&error));
  if (!staging) {
    reporter.report(Problem{PROBLEM_NO_SCRATCH, 0, 0});
    ConversionOutcome outcome{false, true};
    outcome.outOfMemory = error == ENOMEM;
    return outcome;
  }
  FileScratch body(staging.get());
  return flushed(rtfToMemo(rtf, doc, body, reporter), out);
}

namespace {

// The conversion between the opened files, and the output put in place or not.
int convertOpened(const std::string& input, const std::string& output, FilePtr& in,
                  std::string ahead, OutputFile& out, FileConverter convert, bool readsRtf) {
  unbuffered(out.stream);
  // The RTF reader reads a file ahead itself (Source::canReadAhead); a Memo document is read
  // ahead here.
  if (!readsRtf) fileReadAhead(in.get());
  reportStart();
  const ShellReporter reporter(input);
  FileSource source(in.get(), std::move(ahead));
  ConversionOutcome outcome = convert(source, out.stream, reporter);
  // An output that could not be written whole, or that lacks part of the input, does not take
  // the place of the file that was there. A read error ends the conversion with status 4, as a
  // write error does, after the converter's line about it.
  const bool readWhole = !source.failed();
  in.reset();
  bool placed = false;
  int error = 0;
  if (outcome.writeFailed || !readWhole) {
    error = outputAbort(out);
  } else if (!outputCommit(out, &error)) {
    outcome.writeFailed = true;
  } else {
    placed = true;
  }
  reportEnd(outcome);
  if (outcome.writeFailed) reportWriteFailure(output, outcome.outOfMemory ? ENOMEM : error);
  if (!outcome.writeFailed && out.folderError != 0) {
    reportFolderNotFlushed(output, out.folderError);
    return EXIT_WRITE_FAILED;
  }
  if (placed && readsRtf) reportLosses(output);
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

int convertFile(const std::string& input, const std::string& output, FileConverter convert,
                bool readsRtf) {
  int error = 0;
  OutputFile out;
  try {
    FilePtr in(openInput(input, &error));
    if (!in) {
      if (error == ENOMEM) return endOutOfMemory(output, out);
      reportCannotOpenInput(input, error);
      return EXIT_CANNOT_OPEN;
    }
    // A file of the other direction would give a document of its bytes: refused before the
    // output is touched. One that cannot be read even that far is left to the conversion,
    // which fails.
    std::string ahead;
    const bool isRtf = inputIsRtf(in.get(), &ahead);
    if (isRtf != readsRtf && !std::ferror(in.get())) {
      in.reset();
      reportWrongInput(input, isRtf);
      return EXIT_CANNOT_OPEN;
    }
    // A conversion onto its own input would read what it writes, or replace it: refused
    // before the output is touched, also where "-" stands for the other's file.
    if (isOwnInput(input, output)) {
      in.reset();
      reportSameFile(input, output);
      return EXIT_CANNOT_OPEN;
    }
    const bool opened = isStandardStream(output) ? outputOpenStandard(out, &error)
                                                 : outputOpen(out, output.c_str(), &error);
    if (!opened) {
      in.reset();
      if (error == ENOMEM) return endOutOfMemory(output, out);
      reportCannotOpenOutput(output, error);
      return EXIT_CANNOT_OPEN;
    }
    const int status = convertOpened(input, output, in, std::move(ahead), out, convert, readsRtf);
    if (!BatchMode) outputSettle();
    return status;
  } catch (const std::bad_alloc&) {
    return endOutOfMemory(output, out);
  }
}

int convertBytes(bool docToRtf, std::span<const uint8_t> bytes, const std::string& input,
                 const std::string& output, std::vector<uint8_t>& converted) {
  converted.clear();
  size_t at = 0;
  size_t skipped = 0;
  const bool isRtf =
      startsAsRtf([&] { return at < bytes.size() ? int{bytes[at++]} : END; }, &skipped);
  if (isRtf == docToRtf) {
    reportWrongInput(input, isRtf);
    return EXIT_CANNOT_OPEN;
  }
  if (isRtf) bytes = bytes.subspan(skipped);
  reportStart();
  const ShellReporter reporter(input);
  const ConversionOutcome outcome =
      docToRtf ? memoToRtf(bytes, converted, reporter) : rtfToMemo(bytes, converted, reporter);
  if (outcome.writeFailed) converted.clear();
  reportEnd(outcome);
  if (outcome.writeFailed) reportWriteFailure(output, outcome.outOfMemory ? ENOMEM : 0);
  if (!outcome.writeFailed && !docToRtf) reportLosses(output);
  return conversionExitStatus(outcome);
}

int convertDocToRtf() { return convertFile(DocFileName, RtfFileName, convertDocFile, false); }

int convertRtfToDoc() { return convertFile(RtfFileName, DocFileName, convertRtfFile, true); }
