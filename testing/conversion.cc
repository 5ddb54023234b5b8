#include "testing/conversion.h"

#include <unistd.h>

#include <cstdlib>

#include "app/conversion.h"
#include "app/entry.h"
#include "memo/doc_to_rtf.h"
#include "rtf/rtf_to_doc.h"

namespace {

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "testing: %s\n", what);
  std::abort();
}

}  // namespace

std::FILE* inputStream(const std::string& bytes) {
  std::FILE* in = bytes.empty() ? std::tmpfile()
                                : fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "rb");
  if (in == nullptr) fail("cannot open a memory stream");
  return in;
}

OutputStream::OutputStream() : file_(open_memstream(&data_, &size_)) {
  if (file_ == nullptr) fail("cannot open a memory stream");
}

OutputStream::~OutputStream() {
  if (file_ != nullptr) std::fclose(file_);
  std::free(data_);
}

std::string OutputStream::take() {
  std::fclose(file_);
  file_ = nullptr;
  return std::string(data_, size_);
}

ConsoleCapture::ConsoleCapture() : file_(std::tmpfile()) {
  std::fflush(stdout);
  saved_ = dup(STDOUT_FILENO);
  if (file_ == nullptr || saved_ < 0 || dup2(fileno(file_), STDOUT_FILENO) < 0) {
    fail("cannot capture standard output");
  }
}

ConsoleCapture::~ConsoleCapture() {
  if (file_ != nullptr) take();
}

std::string ConsoleCapture::take() {
  std::fflush(stdout);
  dup2(saved_, STDOUT_FILENO);
  close(saved_);
  std::string text;
  std::rewind(file_);
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file_)) > 0) text.append(buffer, n);
  std::fclose(file_);
  file_ = nullptr;
  return text;
}

Conversion convertInMemory(StreamConverter convert, const std::string& input, Console console) {
  BatchMode = 1;
  FilePtr in(inputStream(input));
  OutputStream out;
  Conversion result{};
  if (console == Console::CAPTURED) {
    ConsoleCapture capture;
    result.outcome = convert(in.get(), out.get());
    result.console = capture.take();
  } else {
    result.outcome = convert(in.get(), out.get());
  }
  result.output = out.take();
  return result;
}

Conversion convertDoc(const std::string& doc, Console console) {
  return convertInMemory(convertDocStream, doc, console);
}

Conversion convertRtf(const std::string& rtf, Console console) {
  return convertInMemory(convertRtfStaged, rtf, console);
}
