// The converters as a library: a Memo document to RTF and RTF to a Memo document, from bytes to
// bytes. A conversion reads its input through a Source and writes its output through a Sink, in
// large blocks. The preamble of a Memo document holds the page header and footer, which the RTF
// can give anywhere: where the Sink can write at an offset (a regular file, memory), the RTF
// direction leaves room for the preamble, writes the body after it and the preamble into it at
// the end; elsewhere (a pipe, a terminal) it stages the body in a Scratch, so that the preamble
// can be written first. It says what it met through a Reporter, one call per problem, and
// returns its outcome. Nothing here opens a file, writes to a console or draws on a screen: the
// caller decides what a problem looks like (app/ turns the codes into console lines and error
// boxes).
//
// Each call is one whole conversion: it starts from a fresh state and leaves nothing behind that
// the next one sees. Conversions do not run at the same time (the converters keep their blocks
// and state in static storage).
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// Where a conversion reads its input.
class Source {
 public:
  virtual ~Source() = default;
  // Copies up to size bytes of the input to dest and returns how many; fewer only at the end of
  // the input or when reading failed, 0 once there is nothing more.
  virtual size_t read(uint8_t* dest, size_t size) = 0;
  // True when a read failed: the input was not read to its end.
  virtual bool failed() const { return false; }
  // True when a read never waits on anything but the storage (a file, memory; not a pipe nor a
  // terminal): the conversion may then read a few blocks ahead, from a thread of its own.
  virtual bool canReadAhead() const { return false; }
};

// Where a conversion writes its output.
class Sink {
 public:
  virtual ~Sink() = default;
  // Writes size bytes; false when they could not all be written. The conversion then writes
  // nothing more to it.
  virtual bool write(const uint8_t* bytes, size_t size) = 0;
  // True when writeAt can be used (asked once, before the first write).
  virtual bool canWriteAt() const { return false; }
  // Writes size bytes over bytes already written, from offset, counted from the first byte
  // this sink was given; false when they could not be written (or the sink cannot do it).
  virtual bool writeAt(uint64_t offset, const uint8_t* bytes, size_t size) {
    (void)offset, (void)bytes, (void)size;
    return false;
  }
};

// A store written from the start, rewound once and read back: the staging of a Memo body.
class Scratch : public Sink {
 public:
  // Back to the first byte written, for reading; false when that cannot be done.
  virtual bool rewind() = 0;
  // As Source::read, over what was written.
  virtual size_t read(uint8_t* dest, size_t size) = 0;
  // True when a read back failed.
  virtual bool failed() const = 0;
};

// What a conversion can meet. The byte offset of each is counted from 0 in the conversion's
// input; the number is 0 unless said otherwise.
enum ProblemCode : uint8_t {
  // Memo document to RTF.
  PROBLEM_UNKNOWN_OBJECT = 0,  // an object of an unknown type or field sub-type (at its marker)
  PROBLEM_OBJECT_CUT = 1,      // the input ends inside an object (at its marker)
  PROBLEM_DOC_UNREADABLE = 2,  // the document could not be read to its end (bytes read)
  // RTF to Memo document.
  PROBLEM_PARSE_ERROR = 3,     // number: the reader's error (RtfResult), at the byte it stopped
  PROBLEM_RTF_UNREADABLE = 4,  // the RTF could not be read to its end (bytes read)
  PROBLEM_PAGE_TEXT_CUT = 5,   // a header or footer text longer than 79 bytes, cut (where)
  PROBLEM_SCRATCH_FAILED = 6,  // the staged body could not be written or read back whole
  PROBLEM_NO_SCRATCH = 7,      // no store for the body could be had (the caller's own report)
};
// One more than the highest code: the size of a table with a row for each.
inline constexpr int PROBLEM_CODES = 8;

struct Problem {
  ProblemCode code;
  int32_t number;
  uint64_t offset;
};

// What an RTF to Memo conversion could not keep, kind by kind, in the order the program names
// them. The styles are counted in runs: a run begins at a character of the body that has the
// style where the one before it had not.
enum LossKind : uint8_t {
  LOSS_ITALIC = 0,          // runs of italic text (the text is kept, plain)
  LOSS_STRIKETHROUGH = 1,   // runs of struck-through text
  LOSS_SMALL_CAPITALS = 2,  // runs of small capitals (the letters are kept as written)
  LOSS_SUPERSCRIPT = 3,     // runs of superscript (kept on the line)
  LOSS_SUBSCRIPT = 4,       // runs of subscript
  LOSS_HIDDEN = 5,          // characters of hidden text, left out
  LOSS_PICTURE = 6,         // pictures
  LOSS_OBJECT = 7,          // embedded objects and drawing shapes (a text box keeps its text)
  LOSS_FIELD = 8,           // fields other than page number, date and time: kept as their text
  LOSS_TABLE = 9,           // tables: kept as rows of tab-separated cells
  LOSS_UNPLACED = 10,       // characters the document cannot hold, given as '?'
  LOSS_HEADER_CUT = 11,     // characters of the header text past its 79 bytes
  LOSS_FOOTER_CUT = 12,     // the same for the footer
  LOSS_KINDS = 13,
};

// Hears the problems of a conversion, one call each, in the order they are met, and at the end
// of an RTF to Memo conversion what it could not keep.
class Reporter {
 public:
  virtual ~Reporter() = default;
  virtual void report(const Problem& problem) const = 0;
  // count more of kind were not kept: once for each kind that has any, in the order of the
  // kinds, after the problems.
  virtual void lost(LossKind, uint64_t) const {}
};

// A Reporter that hears nothing.
class SilentReporter final : public Reporter {
 public:
  void report(const Problem&) const override {}
};
inline const SilentReporter NO_REPORTS;

// What a conversion met. Both can be true; a clean conversion met neither.
struct ConversionOutcome {
  bool badContent;   // an unknown or cut object, a parse error, a cut page text, a read failure
  bool writeFailed;  // the output (or the staged body) could not be written completely
  bool outOfMemory = false;  // why it could not: the conversion ran out of memory
  constexpr bool clean() const { return !badContent && !writeFailed; }
};

// The conversions. The output is written whole even where the input holds bad content (which is
// reported and passed over), so a caller that keeps only clean output looks at the outcome.
[[nodiscard]] ConversionOutcome memoToRtf(Source& doc, Sink& rtf, const Reporter& reporter);
// The RTF direction writes the body straight into a doc that can write at an offset, and
// stages it in body only where doc cannot; the form without a Scratch stages it in memory then.
[[nodiscard]] ConversionOutcome rtfToMemo(Source& rtf, Sink& doc, Scratch& body,
                                          const Reporter& reporter);
[[nodiscard]] ConversionOutcome rtfToMemo(Source& rtf, Sink& doc, const Reporter& reporter);

// The same from bytes in memory. The vector forms append the output to out, the RTF direction
// with room for the preamble in front of the body.
[[nodiscard]] ConversionOutcome memoToRtf(std::span<const uint8_t> doc, Sink& rtf,
                                          const Reporter& reporter = NO_REPORTS);
[[nodiscard]] ConversionOutcome memoToRtf(std::span<const uint8_t> doc, std::vector<uint8_t>& rtf,
                                          const Reporter& reporter = NO_REPORTS);
[[nodiscard]] ConversionOutcome rtfToMemo(std::span<const uint8_t> rtf, Sink& doc,
                                          const Reporter& reporter = NO_REPORTS);
[[nodiscard]] ConversionOutcome rtfToMemo(std::span<const uint8_t> rtf, std::vector<uint8_t>& doc,
                                          const Reporter& reporter = NO_REPORTS);

// The memory forms of the three, for callers of their own.
class SpanSource final : public Source {
 public:
  explicit SpanSource(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  size_t read(uint8_t* dest, size_t size) override;
  bool canReadAhead() const override { return true; }

 private:
  std::span<const uint8_t> bytes_;  // what is still to be read
};

class VectorSink final : public Sink {
 public:
  explicit VectorSink(std::vector<uint8_t>& bytes) : bytes_(bytes), start_(bytes.size()) {}
  bool write(const uint8_t* bytes, size_t size) override;
  bool canWriteAt() const override { return true; }
  bool writeAt(uint64_t offset, const uint8_t* bytes, size_t size) override;

 private:
  std::vector<uint8_t>& bytes_;
  size_t start_;  // where the sink's first byte stands in bytes_
};

class MemoryScratch final : public Scratch {
 public:
  bool write(const uint8_t* bytes, size_t size) override;
  bool rewind() override;
  size_t read(uint8_t* dest, size_t size) override;
  bool failed() const override { return false; }

 private:
  std::vector<uint8_t> bytes_;
  size_t readAt_ = 0;
};
