/*
 * Supplies the in-memory ends of a conversion and the convenience overloads. Each overload wraps
 * one argument, a vector in a VectorSink or a span in a SpanSource, and passes on to the next
 * until the Source and Sink form is reached.
 */
#include "convert/convert.h"

#include <algorithm>
#include <cstring>
#include <new>

size_t SpanSource::read(uint8_t* dest, size_t size) {
  const size_t n = std::min(size, bytes_.size());
  // An empty span may have a null pointer, which memcpy must not be given.
  if (n != 0) std::memcpy(dest, bytes_.data(), n);
  bytes_ = bytes_.subspan(n);
  return n;
}

namespace {

// False when the memory for them could not be had.
bool append(std::vector<uint8_t>& to, const uint8_t* bytes, size_t size) {
  // Turns the exception into the false that Sink::write promises.
  try {
    to.insert(to.end(), bytes, bytes + size);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

}  // namespace

bool VectorSink::write(const uint8_t* bytes, size_t size) { return append(bytes_, bytes, size); }

bool VectorSink::writeAt(uint64_t offset, const uint8_t* bytes, size_t size) {
  const size_t written = bytes_.size() - start_;
  // The offset is tested first, so the subtraction cannot wrap. With 100 bytes written, 10 bytes
  // at 90 fit and 11 are refused; the vector never grows here.
  if (offset > written || size > written - offset) return false;
  if (size != 0) std::memcpy(bytes_.data() + start_ + offset, bytes, size);
  return true;
}

bool MemoryScratch::write(const uint8_t* bytes, size_t size) { return append(bytes_, bytes, size); }

bool MemoryScratch::rewind() {
  readAt_ = 0;
  return true;
}

size_t MemoryScratch::read(uint8_t* dest, size_t size) {
  // readAt_ moves only by what was copied, so it never passes the end.
  const size_t n = std::min(size, bytes_.size() - readAt_);
  if (n != 0) std::memcpy(dest, bytes_.data() + readAt_, n);
  readAt_ += n;
  return n;
}

ConversionOutcome memoToRtf(std::span<const uint8_t> doc, Sink& rtf, const Reporter& reporter) {
  SpanSource in(doc);
  // As in is a Source, this picks the Source overload, not this function again.
  return memoToRtf(in, rtf, reporter);
}

ConversionOutcome memoToRtf(std::span<const uint8_t> doc, std::vector<uint8_t>& rtf,
                            const Reporter& reporter) {
  VectorSink out(rtf);
  return memoToRtf(doc, out, reporter);
}

ConversionOutcome rtfToMemo(Source& rtf, Sink& doc, const Reporter& reporter) {
  MemoryScratch body;  // only where doc cannot write at an offset
  return rtfToMemo(rtf, doc, body, reporter);
}

ConversionOutcome rtfToMemo(std::span<const uint8_t> rtf, Sink& doc, const Reporter& reporter) {
  SpanSource in(rtf);
  return rtfToMemo(in, doc, reporter);
}

ConversionOutcome rtfToMemo(std::span<const uint8_t> rtf, std::vector<uint8_t>& doc,
                            const Reporter& reporter) {
  VectorSink out(doc);
  return rtfToMemo(rtf, out, reporter);
}
