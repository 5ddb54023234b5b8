// The shell's adapters of the library to open files (app/conversion.h), and conversions in a row
// in one process, which must give what separate runs of the program give.
#include "app/conversion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/report.h"
#include "memo/memo_format.h"
#include "testing/conversion.h"
#include "testing/test_util.h"

namespace {

struct FileConversion {
  ConversionOutcome outcome;
  std::string console;
};
FileConversion convertStreams(FileConverter convert, std::FILE* in, std::FILE* out) {
  RecordingReporter reporter;
  FileSource source(in);
  const ConversionOutcome outcome = convert(source, out, reporter);
  return {outcome, reporter.console()};
}

TEST(FileConversion, StagingFileIsAnonymous) {
  ScopedTempDir dir;
  {
    ScopedEnv tmp("TMPDIR", dir.path());
    const std::string rtf = "{\\rtf1 " + std::string(200000, 'x') + "}";
    FilePtr in(inputStream(rtf));
    OutputStream out;
    const FileConversion c = convertStreams(convertRtfFile, in.get(), out.get());
    EXPECT_EQ(std::string(200000, 'x'), out.take().substr(PREAMBLE_SIZE));
    EXPECT_TRUE(c.outcome.clean());
  }
  EXPECT_TRUE(filesIn(dir.path()).empty());
}

TEST(FileConversion, NoStagingFileIsAWriteFailure) {
  ScopedEnv tmp("TMPDIR", "/nonexistent-kalven-dir");
  const std::string rtf = "{\\rtf1 x}";
  FilePtr in(inputStream(rtf));
  OutputStream out;
  const FileConversion c = convertStreams(convertRtfFile, in.get(), out.get());
  EXPECT_TRUE(c.outcome.writeFailed);
  EXPECT_EQ("\nERROR : no temporary file for the body could be created !\n", c.console);
  EXPECT_EQ("", out.take());
}

TEST(FileConversion, FullOutputAndUnreadableInput) {
  ScopedTempDir dir;
  for (FileConverter convert : {convertDocFile, convertRtfFile}) {
    const std::string input = convert == convertDocFile ? std::string(300000, 'x') : "{\\rtf1 x}";
    FilePtr in(inputStream(input));
    FilePtr full(std::fopen("/dev/full", "wb"));
    ASSERT_NE(full, nullptr);
    EXPECT_TRUE(convertStreams(convert, in.get(), full.get()).outcome.writeFailed);

    FilePtr folder(std::fopen(dir.path().c_str(), "rb"));  // opens, but reads fail
    ASSERT_NE(folder, nullptr);
    OutputStream out;
    const FileConversion c = convertStreams(convert, folder.get(), out.get());
    EXPECT_TRUE(c.outcome.badContent);
    EXPECT_NE(std::string::npos, c.console.find(" could not be read completely !\n"));
  }
}

// Documents whose conversions would differ if one conversion left state to the next: settings,
// page texts, bold and underline, fonts and character sets, deep groups, parse errors that stop
// the reader inside a group, a hex escape or a \bin, cut objects, tables, notes, styles that
// are not kept.
TEST(FileConversion, ConversionsInOneProcessGiveWhatSeparateRunsGive) {
  const std::string settings =
      std::string(MEMO_SETTINGS_TEMPLATE.begin(), MEMO_SETTINGS_TEMPLATE.end());
  const std::string outline = hex("FF 0E 10 01 00 02 00 00 00 00 00 00 00 00 0D FF");
  struct Input {
    bool rtf;
    std::string bytes;
  };
  const std::vector<Input> inputs = {
      {false, settings + "a" + outline + "b"},
      {false, outline + "c" + hex("FF 04 21 03 FF") + "bold"},
      {false, "x" + hex("FF 88 01 00 00")},
      {true,
       "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fcharset238 A;}}{\\header h\\chpgn}\\b\\ul x\\'e9"},
      {true, "{\\rtf1\\pca{\\footer " + std::string(120, 'f') + "}\\b y\\'4"},
      {true, "{\\rtf1 \\'e9\\bin5 ab"},
      {true, "{\\rtf1 a\\cell b\\cell\\row c" + std::string(5000, '{') + "\\u233 z"},
      {true, "{\\rtf1\\ansicpg932 \\'82\\uc0 w}"},
      {true, "{\\rtf1 a{\\footnote\\i note {\\b bold}"},
      {true, "{\\rtf1 b{\\*\\footnote x}\\i y}"},
      {true, "{\\rtf1 plain}"},
      {false, outline + "d"},
  };
  ScopedTempDir dir;
  for (size_t i = 0; i < inputs.size(); ++i) {
    SCOPED_TRACE(i);
    const Input& input = inputs[i];
    const Conversion here = input.rtf ? convertRtf(input.bytes) : convertDoc(input.bytes);
    writeFile(dir.file("in"), input.bytes);
    std::string errors;
    const RunResult run = runKalven({input.rtf ? "/r" : "/d", "in", "out"}, dir.path(), &errors);
    EXPECT_EQ(toHex(readFile(dir.file("out"))), toHex(here.output));
    EXPECT_EQ(std::string(BATCH_RUNNING) + here.console + std::string(BATCH_DONE), run.output);
    std::string offsets;
    for (const Problem& p : here.problems) {
      if (p.code == PROBLEM_PARSE_ERROR) {
        offsets += "kalven: error " + std::to_string(p.number) + " at byte " +
                   std::to_string(p.offset) + " of in\n";
      }
    }
    std::string errorLines;  // the program's other lines there say what it could not keep
    for (size_t at = 0; at < errors.size();) {
      const size_t end = std::min(errors.find('\n', at), errors.size() - 1) + 1;
      if (errors.compare(at, 14, "kalven: error ") == 0) errorLines += errors.substr(at, end - at);
      at = end;
    }
    EXPECT_EQ(offsets, errorLines);
    EXPECT_EQ(conversionExitStatus(here.outcome), run.exitCode);
  }
}

// A staging store that takes room bytes and then fails.
class ShortScratch final : public Scratch {
 public:
  explicit ShortScratch(size_t room) : room_(room) {}
  bool write(const uint8_t* bytes, size_t size) override {
    if (bytes_.size() + size > room_) return false;
    bytes_.append(reinterpret_cast<const char*>(bytes), size);
    return true;
  }
  bool rewind() override {
    at_ = 0;
    return true;
  }
  size_t read(uint8_t* dest, size_t size) override {
    const size_t n = std::min(size, bytes_.size() - at_);
    std::memcpy(dest, bytes_.data() + at_, n);
    at_ += n;
    return n;
  }
  bool failed() const override { return false; }

 private:
  size_t room_;
  std::string bytes_;
  size_t at_ = 0;
};

// A conversion whose output fails, at any of its blocks or its last bytes, stops reading there:
// the next conversion starts afresh all the same and gives the bytes and reports of a first one.
TEST(FileConversion, AConversionThatFailedLeavesNothingToTheNext) {
  const std::string line = "A line with " + hex("FF 04 21 03 FF") + "bold" + hex("FF 04 20 03 FF");
  std::string doc;
  while (doc.size() < 300000) doc += line + hex("0D 0A");
  std::string rtf = "{\\rtf1{\\header h}";
  while (rtf.size() < 300000) rtf += "{\\b x}\\'e9 y{\\i i}\\par ";
  rtf += "}";
  for (bool isRtf : {false, true}) {
    SCOPED_TRACE(isRtf);
    const std::string& input = isRtf ? rtf : doc;
    const Conversion first = isRtf ? convertRtf(input) : convertDoc(input);
    ASSERT_TRUE(first.outcome.clean());
    const size_t size = first.output.size();
    for (size_t room : {size_t{0}, size_t{1}, size_t{65536}, size_t{131072}, size / 2, size - 1}) {
      SCOPED_TRACE(room);
      // The output fails; from RTF, the staged body fails instead in a second run.
      for (bool body : {false, true}) {
        if (body && !isRtf) continue;
        FailingSink out(body ? size : room);
        ShortScratch scratch(body ? std::min(room, size - PREAMBLE_SIZE - 1) : size);
        SpanSource in(bytesOf(input));
        RecordingReporter reporter;
        const ConversionOutcome failed =
            isRtf ? rtfToMemo(in, out, scratch, reporter) : memoToRtf(in, out, reporter);
        EXPECT_TRUE(failed.writeFailed);
        EXPECT_FALSE(failed.badContent) << reporter.console();
      }
      const Conversion again = isRtf ? convertRtf(input) : convertDoc(input);
      EXPECT_TRUE(again.output == first.output);
      EXPECT_EQ(first.console, again.console);
      EXPECT_TRUE(again.outcome.clean());
    }
  }
}

}  // namespace
