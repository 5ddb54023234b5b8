// The RTF read ahead, its tokens found on threads of their own, must convert exactly as the
// reader reading its blocks itself: the same document, outcome and reports, in blocks of any
// size, so that control words, escapes, line ends and groups fall across their edges.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "rtf/reader.h"
#include "testing/conversion.h"
#include "testing/test_util.h"

namespace {

namespace fs = std::filesystem;

// The reports, with their offsets. A page text's cut is placed where the reader stood, at the
// token it took (the byte, the run, the word), or just after a byte it took on its own at a
// block's edge: that offset may differ by the byte.
std::string reportsOf(const Conversion& c) {
  std::string text = c.console;
  for (const Problem& p : c.problems) {
    text += " " + std::to_string(p.code) + ":" + std::to_string(p.number);
    if (p.code != PROBLEM_PAGE_TEXT_CUT) text += "@" + std::to_string(p.offset);
  }
  return text;
}

// Every way of reading gives what the reader's own reading in whole blocks gives.
Conversion expectSameOnEveryReadPath(const std::string& rtf, const std::vector<size_t>& blockSizes,
                                     const std::string& name) {
  const Conversion own = onReadPath({RTF_INPUT_BLOCK_SIZE, false}, [&] { return convertRtf(rtf); });
  for (const size_t block : blockSizes) {
    for (const bool ahead : {true, false}) {
      const Conversion c = onReadPath({block, ahead}, [&] { return convertRtf(rtf); });
      EXPECT_TRUE(c.output == own.output && c.outcome.badContent == own.outcome.badContent &&
                  c.outcome.writeFailed == own.outcome.writeFailed &&
                  reportsOf(c) == reportsOf(own))
          << name << " read " << (ahead ? "ahead" : "by the reader") << " in blocks of " << block
          << ": " << reportsOf(c) << " against " << reportsOf(own);
    }
  }
  return own;
}

// Random RTF made of the pieces the token loop treats each in its own way. Its groups stay
// open up to its end, so that the whole of it is read.
std::string tokenSoup(uint32_t seed, size_t size) {
  static const std::vector<std::string> PIECES = {
      "text ",
      "more words",
      "{\\b ",
      "{\\i ",
      "\\ul ",
      "\\ulnone ",
      "\\par\n",
      "\\par\r\n",
      "\\tab",
      "\\'e9",
      "\\'4{}1",
      "\\'4\r\n1",
      "\\u8364?",
      "\\u-3913 ",
      "\\uc2 ",
      "\\uc0",
      "\\bin3 x{}",
      "\\bin ",
      "\r",
      "\n",
      "\r\r",
      "\r{}",
      "\\\r ",
      "\\\n ",
      "\x80\xe9\xff",
      "\x14\x15",
      "\\{",
      "\\}",
      "\\\\",
      "\\~",
      "\\-",
      "{\\*\\unknownword data}",
      "\\fs24",
      "\\fs-24 ",
      "\\cf1",
      "\\loch",
      "\\hich",
      "\\f1 ",
      "\\f2 ",
      "\\pc ",
      "\\ansi ",
      "\\ansicpg1251 ",
      "{\\fonttbl{\\f1\\fswiss Arial;}{\\f2\\fcharset2 Symbol;}}",
      "{\\header head}",
      "{\\footer foot \\chpgn}",
      "{\\field{\\*\\fldinst PAGE}{\\fldrslt 1}}",
      "{\\footnote note}",
      "{\\pntext 1.\\tab}",
      "\\plain ",
      "\\pard ",
      "12345",
      "-",
      " ",
      "\\abcdefghijklmnopqrstuvwxyzabcdefg",
      "\\x",
      "\\0",
      "\\9",
      "\\trowd\\cell\\row ",
      "{\\v hidden}",
      "\\sub ",
      std::string(1, '\0'),
      "\\'0a",
      "\\'ff",
      "\\'00",
  };
  std::mt19937 random(seed);
  std::string rtf = "{\\rtf1\\ansi ";
  int open = 0;
  while (rtf.size() < size) {
    const uint32_t pick = random() % (PIECES.size() + 8);
    if (pick < PIECES.size()) {
      rtf += PIECES[pick];
    } else if (pick < PIECES.size() + 4 || open == 0) {
      rtf += '{';
      ++open;
    } else {
      rtf += '}';
      --open;
    }
  }
  // Deep nesting now and then, past the flat part of the group stack.
  if (seed % 3 == 0) rtf += std::string(100, '{') + "deep" + std::string(100, '}');
  rtf += std::string(open, '}') + "}";
  if (seed % 4 == 0) rtf += "after the end }";
  return rtf;
}

TEST(ReadAhead, TokenSoupsReadTheSameInBlocksOfEverySize) {
  for (uint32_t seed = 1; seed <= 24; ++seed) {
    const std::string rtf = tokenSoup(seed, 9000 + 7000 * (seed % 5));
    const Conversion own = expectSameOnEveryReadPath(rtf, {RTF_INPUT_BLOCK_SIZE, 4093, 61, 7},
                                                     "soup " + std::to_string(seed));
    EXPECT_GT(own.output.size(), rtf.size() / 8)
        << "soup " << seed << " was not read whole: " << own.output.size() << " of " << rtf.size()
        << " " << own.console;
  }
}

TEST(ReadAhead, LargeDocumentsReadTheSameAcrossManyBlocks) {
  for (uint32_t seed = 100; seed <= 103; ++seed) {
    const std::string rtf = tokenSoup(seed, 3 * RTF_INPUT_BLOCK_SIZE + seed);
    const Conversion own = expectSameOnEveryReadPath(rtf, {RTF_INPUT_BLOCK_SIZE, 65521, 4099},
                                                     "soup " + std::to_string(seed));
    EXPECT_GT(own.output.size(), rtf.size() / 8)
        << "soup " << seed << " was not read whole: " << own.output.size() << " of " << rtf.size()
        << " " << own.console;
  }
}

// The word processors' files, where they are beside the project.
TEST(ReadAhead, CorporaReadTheSame) {
  const fs::path shared = fs::path(KALVEN_SOURCE_DIR) / "../shared";
  std::vector<fs::path> files;
  for (const char* dir : {"interop-rtf-samples/corpus", "rtf-corpora"}) {
    if (!fs::is_directory(shared / dir)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(shared / dir)) {
      if (entry.is_regular_file() && entry.path().parent_path().filename() == "corpus") {
        files.push_back(entry.path());
      }
    }
  }
  if (files.empty()) GTEST_SKIP() << "no RTF corpora in " << shared;
  std::sort(files.begin(), files.end());
  for (const fs::path& file : files) {
    const std::string rtf = readFile(file.string());
    expectSameOnEveryReadPath(rtf, {RTF_INPUT_BLOCK_SIZE, 1021}, file.filename().string());
  }
}

// A read that fails inside the document leaves the same document and reports, read ahead or
// not. (Where the document has ended, or failed, before the failing read, the reading ahead may
// have met that failure, and says so: the reader itself would not have read that far.)
TEST(ReadAhead, AFailedReadEndsTheSame) {
  std::string rtf = "{\\rtf1\\ansi ";
  for (int i = 0; rtf.size() < 5 * RTF_INPUT_BLOCK_SIZE; ++i) {
    rtf += "{\\b bold " + std::to_string(i) + "}\\'e9\\par\r\n";
  }
  rtf += "}";
  const auto convertFailing = [&] {
    FailingSource source(rtf.substr(0, 3 * RTF_INPUT_BLOCK_SIZE + 123));
    std::vector<uint8_t> doc;
    VectorSink sink(doc);
    MemoryScratch body;
    RecordingReporter reporter;
    const ConversionOutcome outcome = rtfToMemo(source, sink, body, reporter);
    return Conversion{std::string(doc.begin(), doc.end()), outcome, reporter.console(),
                      reporter.problems()};
  };
  const Conversion own = onReadPath({RTF_INPUT_BLOCK_SIZE, false}, convertFailing);
  ASSERT_TRUE(own.outcome.badContent);
  for (const size_t block : {size_t{RTF_INPUT_BLOCK_SIZE}, size_t{1000}}) {
    const Conversion ahead = onReadPath({block, true}, convertFailing);
    EXPECT_EQ(ahead.output, own.output);
    EXPECT_EQ(reportsOf(ahead), reportsOf(own));
  }
}

}  // namespace
