// The converters on bytes in memory, through the library's buffer interface (convert/convert.h),
// with the problems they report kept and written out as the batch program writes them: for the
// tests and the fuzz targets. And streams over bytes in memory, for the tests of the shell's
// file adapters.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "convert/byte_scan.h"
#include "convert/convert.h"
#include "rtf/reader.h"

// Keeps every problem reported to it, and the console text batch mode writes for them.
class RecordingReporter final : public Reporter {
 public:
  void report(const Problem& problem) const override;
  const std::vector<Problem>& problems() const { return problems_; }
  const std::string& console() const { return console_; }

 private:
  mutable std::vector<Problem> problems_;
  mutable std::string console_;
};

struct Conversion {
  std::string output;             // everything the converter wrote
  ConversionOutcome outcome;      // what it says it met
  std::string console;            // its reports as batch mode writes them to standard output
  std::vector<Problem> problems;  // the same as the converter reported them
};
// One conversion of input in memory (the RTF direction with room for the preamble in front).
Conversion convertDoc(const std::string& doc);
Conversion convertRtf(const std::string& rtf);

// The bytes of a string, for the buffer interface; they live as long as the string.
std::span<const uint8_t> bytesOf(const std::string& text);
std::span<const uint8_t> bytesOf(std::string&& text) = delete;

// A sink that takes room bytes and fails every write after them (a write that does not fit
// keeps what fits).
class FailingSink final : public Sink {
 public:
  explicit FailingSink(size_t room) : room_(room) {}
  bool write(const uint8_t* bytes, size_t size) override;
  const std::string& written() const { return written_; }

 private:
  size_t room_;
  std::string written_;
};

// A source that hands out its bytes and then fails: the read that reaches their end returns
// what is left and marks the source failed.
class FailingSource final : public Source {
 public:
  explicit FailingSource(std::string bytes) : bytes_(std::move(bytes)) {}
  size_t read(uint8_t* dest, size_t size) override;
  bool failed() const override { return failed_; }
  bool canReadAhead() const override { return true; }

 private:
  std::string bytes_;
  size_t at_ = 0;
  bool failed_ = false;
};

// A read stream over bytes (which must outlive it). fmemopen refuses an empty buffer on some
// systems, so the empty input is an empty temporary file.
std::FILE* inputStream(const std::string& bytes);

// A stream that collects what is written to it; take() closes it and returns the bytes.
class OutputStream {
 public:
  OutputStream();
  ~OutputStream();
  OutputStream(const OutputStream&) = delete;
  OutputStream& operator=(const OutputStream&) = delete;
  std::FILE* get() const { return file_; }
  std::string take();

 private:
  char* data_ = nullptr;
  size_t size_ = 0;
  std::FILE* file_;
};

// What f() returns with the scans on the path given (convert/byte_scan.h); the path in use before
// is put back after.
template <typename F>
auto onScanPath(ScanPath path, F f) {
  const ScanPath saved = ScanPathInUse;
  ScanPathInUse = path;
  auto result = f();
  ScanPathInUse = saved;
  return result;
}

// How the RTF reader takes its input (rtf/reader.h): in blocks of blockBytes, read ahead on
// threads of their own from the first block on, or read by the reader itself.
struct ReadPath {
  size_t blockBytes;
  bool ahead;
};

// What f() returns with the RTF read the way given; the way in use before is put back after.
template <typename F>
auto onReadPath(ReadPath path, F f) {
  const size_t savedBytes = ReadBlockBytes;
  const uint32_t savedFrom = ReadAheadFromBlock;
  const bool savedAllowed = ReadAheadAllowed;
  ReadBlockBytes = path.blockBytes;
  ReadAheadFromBlock = 0;
  ReadAheadAllowed = path.ahead;
  auto result = f();
  ReadBlockBytes = savedBytes;
  ReadAheadFromBlock = savedFrom;
  ReadAheadAllowed = savedAllowed;
  return result;
}
