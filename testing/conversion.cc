/*
 * Runs the two converters on strings, and implements the sink, source and streams that tests use
 * in place of files. A conversion borrows its input through bytesOf, fills a local byte vector and
 * returns it as a string with the outcome and what the RecordingReporter gathered. A memory stream
 * that cannot be opened aborts the process.
 */
#include "testing/conversion.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "app/problems.h"

namespace {

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "testing: %s\n", what);
  std::abort();
}

std::string textOf(const std::vector<uint8_t>& bytes) {
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

}  // namespace

void RecordingReporter::report(const Problem& problem) const {
  problems_.push_back(problem);
  console_ += problemConsoleText(problem);
}

std::span<const uint8_t> bytesOf(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

bool FailingSink::write(const uint8_t* bytes, size_t size) {
  // kept never exceeds the room left, so the subtraction cannot wrap: with room 5, writes of 3 and
  // 4 bytes keep 3 and 2, and the second returns false.
  const size_t kept = std::min(size, room_ - written_.size());
  written_.append(reinterpret_cast<const char*>(bytes), kept);
  return kept == size;
}

size_t FailingSource::read(uint8_t* dest, size_t size) {
  const size_t n = std::min(size, bytes_.size() - at_);
  std::memcpy(dest, bytes_.data() + at_, n);
  at_ += n;
  // Set by the read that takes the last byte, even when that read was filled completely.
  if (at_ == bytes_.size()) failed_ = true;
  return n;
}

Conversion convertDoc(const std::string& doc) {
  RecordingReporter reporter;
  std::vector<uint8_t> rtf;
  const ConversionOutcome outcome = memoToRtf(bytesOf(doc), rtf, reporter);
  return {textOf(rtf), outcome, reporter.console(), reporter.problems()};
}

Conversion convertRtf(const std::string& rtf) {
  RecordingReporter reporter;
  std::vector<uint8_t> doc;
  const ConversionOutcome outcome = rtfToMemo(bytesOf(rtf), doc, reporter);
  return {textOf(doc), outcome, reporter.console(), reporter.problems()};
}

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
  // Closing brings data_ and size_ up to date, so it comes before they are read. The null file_
  // then keeps the destructor from closing again; call take() once.
  std::fclose(file_);
  file_ = nullptr;
  return std::string(data_, size_);
}
