#include "rtf/rtf_to_doc.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "memo/memo_format.h"
#include "rtf/rtf_test_util.h"
#include "testing/test_util.h"

namespace {

// A page header or footer object as a document holds it: marker, length 136, type, reserved,
// text length, 128 bytes of text area, back length, marker. text uses 0x05 for 0x00.
std::string pageObject(uint8_t type, const std::string& text) {
  std::string area = text;
  for (char& c : area) {
    if (c == NUL_PLACEHOLDER) c = 0x00;
  }
  area.resize(PAGE_TEXT_AREA, '\0');
  std::string object = hex("FF 88") + static_cast<char>(type) + hex("00 00");
  object += static_cast<char>(text.size());
  object += hex("00") + area + hex("87 FF");
  return object;
}

std::string preamble(const std::string& header = "", const std::string& footer = "") {
  return std::string(MEMO_SETTINGS_TEMPLATE.begin(), MEMO_SETTINGS_TEMPLATE.end()) +
         pageObject(0x01, header) + pageObject(0x02, footer);
}

struct Converted {
  ConversionOutcome outcome;
  std::string doc;
  std::string console;
};

Converted convertRtf(const std::string& rtf) {
  std::FILE* in = inputStream(rtf);
  OutputStream out;
  testing::internal::CaptureStdout();
  const ConversionOutcome outcome = convertRtfStaged(in, out.get());
  std::fflush(stdout);
  Converted converted{outcome, "", testing::internal::GetCapturedStdout()};
  std::fclose(in);
  converted.doc = out.take();
  return converted;
}

// The body of a converted document, readable; fails unless the preamble is the expected one.
std::string bodyAfter(const Converted& c, const std::string& header = "",
                      const std::string& footer = "") {
  EXPECT_EQ(toHex(preamble(header, footer)), toHex(c.doc.substr(0, PREAMBLE_SIZE)));
  return readableBody(c.doc.substr(std::min(c.doc.size(), size_t{PREAMBLE_SIZE})));
}

// Sets an environment variable for the life of the object and puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

std::vector<std::string> filesIn(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

using RtfToDocTest = RtfTest;

TEST_F(RtfToDocTest, BoldWordAndParagraph) {
  const Converted c = convertRtf("{\\rtf1\\ansi {\\b bold}\\par plain}");
  EXPECT_EQ(
      toHex(preamble() + hex("FF 04 21 03 FF") + "bold" + hex("FF 04 20 03 FF 0D 0A") + "plain"),
      toHex(c.doc));
  EXPECT_FALSE(c.outcome.badContent);
  EXPECT_FALSE(c.outcome.writeFailed);
  EXPECT_EQ("", c.console);
}

TEST_F(RtfToDocTest, NothingEmittedGivesThePreambleAlone) {
  const Converted c = convertRtf("{\\rtf1}");
  ASSERT_EQ(size_t{PREAMBLE_SIZE}, c.doc.size());
  EXPECT_EQ(toHex(preamble()), toHex(c.doc));
  // Header object: marker, length 136, type 1, reserved, text length 0, empty text area.
  EXPECT_EQ(toHex(hex("FF 88 01 00 00 00 00") + std::string(128, '\0') + hex("87 FF")),
            toHex(c.doc.substr(SETTINGS_SIZE, PAGE_OBJECT_SIZE)));
  EXPECT_EQ(toHex(preamble()), toHex(convertRtf("").doc));
}

TEST_F(RtfToDocTest, HeaderAndFooterWithFields) {
  const Converted c = convertRtf("{\\rtf1{\\header Page \\chpgn}{\\footer \\chdate}x}");
  // Page and a space, then the page-number field: 13 bytes of text.
  EXPECT_EQ(toHex(hex("FF 88 01 00 00 0D 00") + "Page " + hex("FF 07 40 6E 02 04 06 FF") +
                  std::string(115, '\0') + hex("87 FF")),
            toHex(c.doc.substr(SETTINGS_SIZE, PAGE_OBJECT_SIZE)));
  // The date field, with its sub-type 0x00 in the document.
  EXPECT_EQ(toHex(hex("FF 88 02 00 00 08 00 FF 07 40 6E 00 07 06 FF") + std::string(120, '\0') +
                  hex("87 FF")),
            toHex(c.doc.substr(SETTINGS_SIZE + PAGE_OBJECT_SIZE, PAGE_OBJECT_SIZE)));
  EXPECT_EQ("x", readableBody(c.doc.substr(PREAMBLE_SIZE)));

  const Converted time = convertRtf("{\\header \\chtime\\page\\tab\\par}");
  EXPECT_EQ("x", bodyAfter(convertRtf("{\\header a}{\\header b}x"), "ab"));
  EXPECT_EQ("", bodyAfter(time, hex("FF 07 40 6E 01 06 06 FF 04 09 0A")));
}

TEST_F(RtfToDocTest, BodyObjectsStandInFrontOfTheirCharacter) {
  struct Case {
    std::string rtf;
    std::string body;
  };
  const Case cases[] = {
      {"\\chdate\\chtime\\chpgn\\page", "<date><time><pgn><page>"},
      {"{\\b}x", "x"},                        // a change undone before a character
      {"\\b1 x\\b2 y\\b0", "<b>x<b>y"},       // 1 to 2 is a change too
      {"{\\b \\chdate}x", "<date><b></b>x"},  // the field stands outside the bold range
      {"{\\ul \\chtime}", "<time><u>"},
      {"{\\b\\ul x}", "<b><u>x"},
      {"{\\b\\pc\\'ff}x", "<b></b>x"},  // 0xFF is not written, its objects are
      {"\\pc\\'ffx", "x"},
      {"\\ansi\\'a0x", "x"},
      {"a\x01"
       "b\x02"
       "c\x03"
       "d\x04"
       "e",
       "a<pgn>b<time>c<date>d<page>e"},
      {"\\'0a\\'0d\\'1a", "<CRLF><0D><1A>"},  // a LF is a paragraph end, as \par is
      {"{\\fonttbl x}{\\stylesheet y}{\\info{\\title z}}{\\pict 0a}", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(toHex(c.rtf));
    EXPECT_EQ(c.body, bodyAfter(convertRtf(c.rtf)));
  }
  EXPECT_EQ("", bodyAfter(convertRtf("{\\header \\pc\\'ff}"), "\xFF"));
}

TEST_F(RtfToDocTest, PageTextsHoldAtMost79BytesAndFieldsWhole) {
  struct Case {
    std::string rtf;
    std::string header;
    std::string footer;
    bool cut;
  };
  const std::string field = hex("FF 07 40 6E 02 04 06 FF");
  const Case cases[] = {
      {"{\\header " + std::string(79, 'a') + "}", std::string(79, 'a'), "", false},
      {"{\\header " + std::string(80, 'a') + "}", std::string(79, 'a'), "", true},
      {"{\\header " + std::string(71, 'a') + "\\chpgn}", std::string(71, 'a') + field, "", false},
      // The field does not fit: it and everything after it stay out.
      {"{\\header " + std::string(72, 'a') + "\\chpgn bb}", std::string(72, 'a'), "", true},
      {"{\\footer " + std::string(75, 'f') + "\\chdate b}", "", std::string(75, 'f'), true},
      {"{\\header " + std::string(90, 'h') + "}{\\footer " + std::string(90, 'f') + "}",
       std::string(79, 'h'), std::string(79, 'f'), true},
      {"{\\header " + std::string(79, 'a') + "\\'00}", std::string(79, 'a'), "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rtf);
    const Converted converted = convertRtf(c.rtf);
    EXPECT_EQ("", bodyAfter(converted, c.header, c.footer));
    EXPECT_EQ(c.cut, converted.outcome.badContent);
    EXPECT_EQ(c.cut ? "\nERROR : header or footer text longer than 79 bytes, cut there !\n" : "",
              converted.console);  // once per conversion
  }
}

TEST_F(RtfToDocTest, ParseErrorKeepsWhatWasEmitted) {
  const Converted c = convertRtf("{\\rtf1 abc}}def");
  EXPECT_EQ("abc", bodyAfter(c));
  EXPECT_TRUE(c.outcome.badContent);
  EXPECT_FALSE(c.outcome.writeFailed);
  EXPECT_EQ("error 1 parsing rtf\n", c.console);
}

TEST_F(RtfToDocTest, ConversionsInARowAreIndependent) {
  const std::string rtf = "{\\rtf1\\ansi{\\header h\\chpgn}\\b x\\'e9\\ul y";
  const Converted first = convertRtf(rtf);
  const Converted again = convertRtf(rtf);
  EXPECT_EQ(toHex(first.doc), toHex(again.doc));
  EXPECT_EQ("x", bodyAfter(convertRtf("{x}")));
}

TEST_F(RtfToDocTest, StagingFileIsAnonymous) {
  ScopedTempDir dir;
  {
    ScopedEnv tmp("TMPDIR", dir.path());
    const Converted c = convertRtf("{\\rtf1 " + std::string(200000, 'x') + "}");
    EXPECT_EQ(std::string(200000, 'x'), c.doc.substr(PREAMBLE_SIZE));
    EXPECT_FALSE(c.outcome.writeFailed);
  }
  EXPECT_TRUE(filesIn(dir.path()).empty());
}

TEST_F(RtfToDocTest, NoStagingFileIsAWriteFailure) {
  ScopedEnv tmp("TMPDIR", "/nonexistent-kalven-dir");
  const Converted c = convertRtf("{\\rtf1 x}");
  EXPECT_TRUE(c.outcome.writeFailed);
  EXPECT_EQ("\nERROR : no temporary file for the body could be created !\n", c.console);
  EXPECT_EQ("", c.doc);
}

TEST_F(RtfToDocTest, FullOutputIsAWriteFailure) {
  std::FILE* in = inputStream("{\\rtf1 x}");
  std::FILE* out = std::fopen("/dev/full", "wb");
  ASSERT_NE(nullptr, out);
  const ConversionOutcome outcome = convertRtfStaged(in, out);
  std::fclose(out);
  std::fclose(in);
  EXPECT_TRUE(outcome.writeFailed);
}

// The built program, on files.

const std::string RUNNING = "\nRUNNING...\n\n";
const std::string DONE = "\nDONE...\n\n";
const std::string SHORT_USAGE = "\n KALVEN [/d]|[/r] [infile] [outfile] \n\n\n";

TEST(RtfToDocBatch, ConvertsAFile) {
  ScopedTempDir dir;
  writeFile(dir.file("in.rtf"), "{\\rtf1\\ansi {\\b bold}\\par plain}");
  for (const char* sw : {"/r", "-R"}) {
    SCOPED_TRACE(sw);
    const RunResult run = runKalven({sw, dir.file("in.rtf"), dir.file("out.doc")});
    EXPECT_EQ(0, run.exitCode);
    EXPECT_EQ(RUNNING + DONE, run.output);
    EXPECT_EQ(
        toHex(preamble() + hex("FF 04 21 03 FF") + "bold" + hex("FF 04 20 03 FF 0D 0A") + "plain"),
        toHex(readFile(dir.file("out.doc"))));
  }
}

TEST(RtfToDocBatch, ExitStatusAndConsole) {
  ScopedTempDir dir;
  writeFile(dir.file("ok.rtf"), "{\\rtf1 x}");
  writeFile(dir.file("stray.rtf"), "{\\rtf1 x}}y");
  writeFile(dir.file("hex.rtf"), "{\\rtf1 \\'4g}");
  writeFile(dir.file("long.rtf"), "{\\rtf1{\\header " + std::string(100, 'h') + "}x}");
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string output;
  };
  const Case cases[] = {
      {{"/r", "stray.rtf", "stray.doc"}, 3, RUNNING + "error 1 parsing rtf\n" + DONE},
      {{"/r", "hex.rtf", "a.doc"}, 3, RUNNING + "error 4 parsing rtf\n" + DONE},
      {{"/r", "long.rtf", "a.doc"},
       3,
       RUNNING + "\nERROR : header or footer text longer than 79 bytes, cut there !\n" + DONE},
      {{"/r", "missing.rtf", "b.doc"}, 2, SHORT_USAGE},
      {{"/r", ".", "b.doc"}, 2, SHORT_USAGE},  // a folder is no input
      {{"/r", "ok.rtf", "no/such/dir/b.doc"}, 2, SHORT_USAGE},
      {{"/r", "ok.rtf", "/dev/full"},
       4,
       RUNNING + "\nERROR : the output file could not be written completely !\n\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const RunResult run = runKalven(c.args, dir.path());
    EXPECT_EQ(c.exitCode, run.exitCode);
    EXPECT_EQ(c.output, run.output);
  }
  EXPECT_FALSE(fileExists(dir.file("b.doc")));
  EXPECT_EQ("x", readFile(dir.file("stray.doc")).substr(PREAMBLE_SIZE));  // up to the error
  const RunResult unreadable = runKalven({"/r", "/proc/self/mem", dir.file("c.doc")});
  EXPECT_EQ(3, unreadable.exitCode);
  EXPECT_EQ(RUNNING + "\nERROR : the RTF file could not be read completely !\n" + DONE,
            unreadable.output);
}

TEST(RtfToDocBatch, RefusesToConvertAFileOntoItself) {
  ScopedTempDir dir;
  const std::string rtf = "{\\rtf1 keep me}";
  writeFile(dir.file("in.rtf"), rtf);
  ASSERT_EQ(0, link(dir.file("in.rtf").c_str(), dir.file("link.doc").c_str()));
  for (const std::string& out :
       {dir.file("in.rtf"), dir.file("link.doc"), dir.path() + "/./in.rtf"}) {
    SCOPED_TRACE(out);
    const RunResult run = runKalven({"/r", dir.file("in.rtf"), out});
    EXPECT_EQ(2, run.exitCode);
    EXPECT_EQ("\nInput and output are the same file: nothing converted.\n" + SHORT_USAGE,
              run.output);
    EXPECT_EQ(rtf, readFile(dir.file("in.rtf")));
  }
}

TEST(RtfToDocBatch, LeavesNoFileBehindAndNeverTouchesTheOldStagingName) {
  ScopedTempDir dir;
  ScopedTempDir staging;
  ScopedEnv tmp("TMPDIR", staging.path());
  writeFile(dir.file("kalven.$$$"), "the user's own file");
  writeFile(dir.file("in.rtf"), "{\\rtf1 x}");
  writeFile(dir.file("bad.rtf"), "{\\rtf1 x");
  EXPECT_EQ(0, runKalven({"/r", "in.rtf", "out.doc"}, dir.path()).exitCode);
  EXPECT_EQ(3, runKalven({"/r", "bad.rtf", "bad.doc"}, dir.path()).exitCode);
  EXPECT_EQ(4, runKalven({"/r", "in.rtf", "/dev/full"}, dir.path()).exitCode);
  EXPECT_EQ("the user's own file", readFile(dir.file("kalven.$$$")));
  EXPECT_EQ((std::vector<std::string>{"bad.doc", "bad.rtf", "in.rtf", "kalven.$$$", "out.doc"}),
            filesIn(dir.path()));
  EXPECT_TRUE(filesIn(staging.path()).empty());
}

TEST(RtfToDocBatch, NoStagingFileEndsWithStatus4) {
  ScopedTempDir dir;
  ScopedEnv tmp("TMPDIR", dir.file("missing"));
  writeFile(dir.file("in.rtf"), "{\\rtf1 x}");
  const RunResult run = runKalven({"/r", "in.rtf", "out.doc"}, dir.path());
  EXPECT_EQ(4, run.exitCode);
  EXPECT_EQ(RUNNING + "\nERROR : no temporary file for the body could be created !\n" +
                "\nERROR : the output file could not be written completely !\n\n",
            run.output);
}

TEST(RtfToDocBatch, NamesOfAnyLength) {
  ScopedTempDir dir;
  std::string path = dir.path();
  for (int i = 0; i < 3; ++i) {
    path += "/" + std::string(200, static_cast<char>('a' + i));
    std::filesystem::create_directory(path);
  }
  writeFile(path + "/in.rtf", "{\\rtf1 long}");
  const RunResult run = runKalven({"/r", path + "/in.rtf", path + "/out.doc"});
  EXPECT_EQ(0, run.exitCode);
  EXPECT_EQ("long", readFile(path + "/out.doc").substr(PREAMBLE_SIZE));
}

// Word processors' RTF: every file becomes a well-formed Memo document.

// What is wrong with doc as a document this converter writes, or null.
const char* memoFault(const std::string& doc) {
  if (doc.size() < size_t{PREAMBLE_SIZE}) return "shorter than the preamble";
  if (doc.compare(0, SETTINGS_SIZE,
                  std::string(MEMO_SETTINGS_TEMPLATE.begin(), MEMO_SETTINGS_TEMPLATE.end())) != 0) {
    return "settings object differs from the template";
  }
  for (int type = 1; type <= 2; ++type) {
    const std::string page =
        doc.substr(SETTINGS_SIZE + (type - 1) * PAGE_OBJECT_SIZE, PAGE_OBJECT_SIZE);
    if (page.compare(0, 3, hex("FF 88") + static_cast<char>(type)) != 0 ||
        page.compare(135, 2, hex("87 FF")) != 0) {
      return "page object frame";
    }
    const auto length = static_cast<uint8_t>(page[5]);
    const std::string padding = page.substr(PAGE_TEXT_OFFSET + length, PAGE_TEXT_AREA - length);
    if (length > 79 || padding.find_first_not_of('\0') != std::string::npos) {
      return "page text length or padding";
    }
  }
  const std::string objects[] = {
      hex("FF 04 21 03 FF"),          hex("FF 04 20 03 FF"),
      hex("FF 04 23 03 FF"),          hex("FF 04 22 03 FF"),
      hex("FF 07 40 6E 00 07 06 FF"), hex("FF 07 40 6E 01 06 06 FF"),
      hex("FF 07 40 6E 02 04 06 FF"), hex("FF 07 40 6E 03 0F 06 FF"),
  };
  size_t i = PREAMBLE_SIZE;
  while (i < doc.size()) {
    if (doc[i] != '\xFF') {
      if (doc[i] == '\n' && doc[i - 1] != '\r') return "a LF without its CR";
      ++i;
      continue;
    }
    bool known = false;
    for (const std::string& object : objects) {
      if (doc.compare(i, object.size(), object) == 0) {
        i += object.size();
        known = true;
        break;
      }
    }
    if (!known) return "a 0xFF that begins no body object";
  }
  return nullptr;
}

TEST(RtfToDocCorpus, WordProcessorFilesConvert) {
  const std::filesystem::path corpus =
      std::filesystem::path(KALVEN_SOURCE_DIR) / "../shared/interop-rtf-samples/corpus";
  if (!std::filesystem::is_directory(corpus)) {
    GTEST_SKIP() << "no RTF corpus at " << corpus << ": the word-processor files are not checked";
  }
  ScopedTempDir dir;
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
    const std::string name = entry.path().filename().string();
    SCOPED_TRACE(name);
    ++files;
    const RunResult run = runKalven({"/r", entry.path().string(), dir.file("out.doc")});
    const bool stray = name.find("brace_mismatch") != std::string::npos;
    EXPECT_EQ(stray ? 3 : 0, run.exitCode);
    EXPECT_EQ(RUNNING + (stray ? "error 1 parsing rtf\n" : "") + DONE, run.output);
    const std::string doc = readFile(dir.file("out.doc"));
    EXPECT_STREQ(nullptr, memoFault(doc));
    EXPECT_GT(doc.size(), size_t{PREAMBLE_SIZE});
  }
  EXPECT_GE(files, 10);
}

TEST_F(RtfToDocTest, CorpusTextArrivesInTheBody) {
  const std::string dir = std::string(KALVEN_SOURCE_DIR) + "/../shared/interop-rtf-samples/corpus/";
  if (!std::filesystem::is_directory(dir)) GTEST_SKIP() << "no RTF corpus at " << dir;
  struct Case {
    const char* file;
    std::string text;  // a piece of the body as it must come out
  };
  const Case cases[] = {
      {"pub-king.rtf", "I am happy to join with you today in what will go down in history"},
      {"pub-europe.rtf",
       "Les Mis\x82rables\r\nLes difficult\x82s \x85 d\x82"
       "finir"},
      {"pub-table-word.rtf", "Blah\r\nBlah\r\n"},
      {"pub-brace_mismatch_2.rtf", "This file contains an extra brace in the middle."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const Converted converted = convertRtf(readFile(dir + c.file));
    EXPECT_NE(std::string::npos, converted.doc.find(c.text, PREAMBLE_SIZE));
    EXPECT_STREQ(nullptr, memoFault(converted.doc));
  }
}

}  // namespace
