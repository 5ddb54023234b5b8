// The converters on bytes in memory, through the same stream functions the program uses on
// files: for the tests and the fuzz targets.
#pragma once
#include <cstddef>
#include <cstdio>
#include <string>

#include "app/conversion.h"  // convertRtfStaged: the RTF converter as the program runs it
#include "convert/byte_scan.h"
#include "convert/stream.h"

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

// What standard output receives while the object lives (the descriptor itself is redirected,
// so that every writer is caught); take() ends the capture and returns it.
class ConsoleCapture {
 public:
  ConsoleCapture();
  ~ConsoleCapture();
  ConsoleCapture(const ConsoleCapture&) = delete;
  ConsoleCapture& operator=(const ConsoleCapture&) = delete;
  std::string take();

 private:
  std::FILE* file_;
  int saved_;
};

struct Conversion {
  std::string output;         // everything the converter wrote
  ConversionOutcome outcome;  // what it says it met
  std::string console;        // its reports, when they were captured
};
enum class Console { CAPTURED, LEFT_ALONE };
// One conversion of input, read from a memory stream into a memory stream, with the reports of
// batch mode (console lines, never boxes that wait for a key). With Console::LEFT_ALONE the
// reports go wherever standard output goes (the fuzz targets send it to /dev/null).
Conversion convertInMemory(StreamConverter convert, const std::string& input,
                           Console console = Console::CAPTURED);
Conversion convertDoc(const std::string& doc, Console console = Console::CAPTURED);
Conversion convertRtf(const std::string& rtf, Console console = Console::CAPTURED);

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
