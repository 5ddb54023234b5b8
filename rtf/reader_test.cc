#include "rtf/reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "rtf/rtf_test_util.h"
#include "testing/test_util.h"

// Allocations of group stack blocks can be made to fail: after FailAllocationsAfter more successful
// nothrow allocations (negative: never), every one returns null.
namespace {

long FailAllocationsAfter = -1;
}  // namespace

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (FailAllocationsAfter == 0) return nullptr;
  if (FailAllocationsAfter > 0) --FailAllocationsAfter;
  return ::operator new(size);
}
void operator delete(void* p, const std::nothrow_t&) noexcept { ::operator delete(p); }

namespace {

using ReaderTest = RtfTest;

TEST_F(ReaderTest, GroupsBalanceOrReportTheirError) {
  struct Case {
    std::string rtf;
    RtfResult result;
    std::string body;
    std::string console;
  };
  const Case cases[] = {
      {"{}", RTF_OK, "", ""},
      {"}", RTF_ERR_UNMATCHED_CLOSE, "", "error 1 parsing rtf\n"},
      {"{\\b x", RTF_ERR_UNCLOSED_GROUP, "<b>x", "error 3 parsing rtf\n"},
      {"{a}}b", RTF_ERR_UNMATCHED_CLOSE, "a", "error 1 parsing rtf\n"},  // b is never read
      {"\\", RTF_ERR_EOF_IN_CONTROL, "", "error 7 parsing rtf\n"},
      {"{\\li-", RTF_ERR_EOF_IN_CONTROL, "", "error 7 parsing rtf\n"},
      {"x\\par", RTF_OK, "x<CRLF>", ""},  // the end of the input ends the word
      {"no header at all", RTF_OK, "no header at all", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rtf);
    const Parsed parsed = parseRtf(c.rtf);
    EXPECT_EQ(c.result, parsed.result);
    EXPECT_EQ(c.body, readableBody(parsed.body));
    EXPECT_EQ(c.console, parsed.console);
  }
  parseRtf("{{{}}}");
  EXPECT_EQ(0u, Reader.groups.depth());
  EXPECT_TRUE(Reader.groups.empty());
}

TEST_F(ReaderTest, GroupRestoresPropertiesDestinationAndMode) {
  const Parsed parsed =
      parseRtf(inDocument("{\\b\\ul\\li720\\qc\\cols2\\margl99 in {\\b0 x}y}z{\\header h}b"));
  EXPECT_EQ("<b><u>in </b>x<b>y</b></u>zb", readableBody(parsed.body));
  EXPECT_EQ("h", parsed.header);
  EXPECT_EQ(0, Reader.paraProps.leftIndent);
  EXPECT_EQ(0, Reader.paraProps.justification);
  EXPECT_EQ(0, Reader.sectionProps.columns);
  EXPECT_EQ(0, Reader.documentProps.marginLeft);
  EXPECT_EQ(DEST_BODY, Reader.destination);
}

TEST_F(ReaderTest, DelimiterIsConsumedOrPushedBack) {
  struct Case {
    std::string rtf;
    std::string body;
  };
  const Case cases[] = {
      {"\\par  x", "<CRLF> x"},      // one space is the delimiter, the second is text
      {"\\par\\tab", "<CRLF><09>"},  // the second backslash starts the next word
      {"\\li720x", "x"},
      {"\\b-x", "<b>x"},  // no digits: no parameter, and the minus is lost
      {"\\b0\\b x", "<b>x"},
      {"\\'41\\'42 C", "AB C"},  // the byte after a control symbol is not examined
      {"\\ul\r\nx", "<u>x"},     // the CR is dropped and the LF pushed back and ignored
      {"\\ul\r x", "<u>x"},      // the CR is dropped and the space is the delimiter
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rtf);
    EXPECT_EQ(c.body, bodyOf(c.rtf));
  }
  parseRtf("\\li720x");
  EXPECT_EQ(720, Reader.paraProps.leftIndent);
}

TEST_F(ReaderTest, ParametersTakeTheWholeNumberModuloTheirWidth) {
  struct Case {
    std::string digits;
    int16_t value16;
    int32_t value32;
  };
  const Case cases[] = {
      {"720", 720, 720},
      {"-720", -720, -720},
      {"70000", 4464, 70000},
      {"-70000", -4464, -70000},
      {"32768", -32768, 32768},
      {"4294967295", -1, -1},
      {"0000000000000000000000000042", 42, 42},  // more than 19 digits
      {"1234567890123456789012345", -8327, 1038278521},
      {"-1234567890123456789012345", 8327, -1038278521},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.digits);
    const Parsed parsed = parseRtf("\\li" + c.digits + " x");
    EXPECT_EQ("x", readableBody(parsed.body));
    EXPECT_EQ(c.value16, Reader.paraProps.leftIndent);
    EXPECT_EQ(c.value32, Reader.lastLongParam);
  }
}

TEST_F(ReaderTest, OverlongWordIsConsumedWhole) {
  const std::string letters(40, 'b');
  EXPECT_EQ("x", bodyOf("\\" + letters + " x"));
  EXPECT_EQ("x", bodyOf("\\" + letters + "123 x"));
  EXPECT_EQ("x", bodyOf("\\par" + std::string(30, 'q') + " x"));  // not \par
  // A word exactly at the limit and one letter past it, across a refill of the input too.
  EXPECT_EQ("y", bodyOf("\\" + std::string(MAX_WORD_LETTERS, 'z') + "9y"));
  EXPECT_EQ(std::string(65530, 'a') + "y",
            bodyOf(std::string(65530, 'a') + "\\" + std::string(60, 'z') + "-12345678y"));
}

TEST_F(ReaderTest, HexEscapes) {
  struct Case {
    std::string rtf;
    std::string body;
  };
  const Case cases[] = {
      {"\\'4\n1", "A"},  // a line break between the digits is ignored
      {"\\'4\r\n1", "A"},
      {"\\'4{x}1", "xA"},     // a group between the digits: its text is text
      {"\\'4\\b 1", "<b>A"},  // a control word between the digits acts
      {"\\pc\\'e9", "<E9>"},
      {"\\pca\\'E9", "<E9>"},
      {"\\ansi\\'e9", "<82>"},
      {"\\mac\\'e9", "<D4>"},  // E grave in Mac Roman
      {"\\'e9", "<82>"},       // no charset word: ANSI
      {"\\pc\xE9", "<E9>"},    // a plain byte is taken as an escape is
      {"\\ansi\xE9", "<82>"},
      {"\\ansi\\'a0", " "},  // the no-break space; 0xFF is never text
      {"\\'7b\\'5c\\'7d", "{\\}"},
      {"{\\fonttbl \\'41}B", "B"},  // in a skipped group \' starts no escape
      {"x\\'4", "x"},               // a half escape at the end is dropped
      {"{\\pc}\\'e9", "<E9>"},      // the charset is not restored when the group closes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rtf);
    EXPECT_EQ(c.body, bodyOf(inDocument(c.rtf)));
  }
  const Parsed bad = parseRtf("\\'4g");
  EXPECT_EQ(RTF_ERR_BAD_HEX, bad.result);
  EXPECT_EQ("error 4 parsing rtf\n", bad.console);
  EXPECT_EQ(RTF_ERR_BAD_HEX, parseRtf("\\' 41").result);
}

TEST_F(ReaderTest, BinaryDataIsTakenAsData) {
  struct Case {
    std::string rtf;
    RtfResult result;
    std::string body;
  };
  const Case cases[] = {
      {"\\bin3 }{xy", RTF_OK, "}{xy"},
      {"\\bin3}{xy", RTF_OK, "}{xy"},            // the first data byte is the pushed back one
      {"{{\\pict\\bin4 {}\\}}y}", RTF_OK, "y"},  // stepped over in a skipped group
      {"{{\\bin0}x}", RTF_OK, "x"},              // no data: the brace closes the group
      {"{{\\bin-5 }x}", RTF_OK, "x"},
      {"{\\li3{\\bin }x}", RTF_OK, "x"},       // no digits: no data, whatever came before
      {"\\bin2 \r\r\x41z", RTF_OK, "<0D>Az"},  // the CR after a CR is data
      {"\\bin2\r\rxy", RTF_OK, "<0D>xy"},      // ... also as a pushed back delimiter
      {"\\bin2\rxy", RTF_OK, "xy"},
      {"\\bin3 \x01\xFF\x41", RTF_OK, "<01>A"},  // data bytes are characters, never fields
      {"{\\bin5 ab\x1A"
       "cd}",
       RTF_ERR_UNCLOSED_GROUP, "ab"},
      {"\\bin9 abc", RTF_OK, "abc"},  // the input ends inside the data
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(toHex(c.rtf));
    const Parsed parsed = parseRtf(c.rtf);
    EXPECT_EQ(c.result, parsed.result);
    EXPECT_EQ(c.body, readableBody(parsed.body));
  }
}

TEST_F(ReaderTest, ReadingRules) {
  struct Case {
    std::string rtf;
    RtfResult result;
    std::string body;
  };
  const Case cases[] = {
      {"a\r\nb\nc\r\rd", RTF_OK, "abcd"},  // line ends in text are ignored
      {"{a\x1A"
       "b}",
       RTF_ERR_UNCLOSED_GROUP, "a"},  // 0x1A ends the input
      {"a\r\x1A"
       "b",
       RTF_OK, "a"},                        // also right after a CR
      {"a\\\r\nb", RTF_OK, "a<CRLF>b"},     // backslash LF is a paragraph end
      {"a\\\r\rb", RTF_OK, "a<CRLF>b"},     // backslash CR too
      {"a\\\nb\\\rc", RTF_OK, "a<CRLF>b"},  // a lone CR is dropped: "c" is a symbol
      {"\\par\x1A", RTF_OK, "<CRLF>"},
      {"\\li-\x1A", RTF_ERR_EOF_IN_CONTROL, ""},
      {"x\\\x1A", RTF_ERR_EOF_IN_CONTROL, "x"},
      {std::string("a\0b", 3), RTF_OK, "ab"},  // a NUL is ignored
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(toHex(c.rtf));
    const Parsed parsed = parseRtf(c.rtf);
    EXPECT_EQ(c.result, parsed.result);
    EXPECT_EQ(c.body, readableBody(parsed.body));
  }
}

TEST_F(ReaderTest, RunStopAtAnyPlaceOfARun) {
  // Every kind of byte that ends a text run, at each place of the sixteen-byte steps of the
  // vector scan and twice in a run, on both scan paths (parseRtf compares them).
  struct Case {
    std::string rtf;
    std::string body;
  };
  // clang-format off
  const Case cases[] = {
      {"{x}",          "x"},
      {"\\tab ",       "<09>"},
      {"\\'e9",        "<82>"},
      {hex("E9"),      "<82>"},
      {hex("FF"),      "<98>"},  // y with diaeresis in code page 850
      {hex("0A"),      ""},
      {hex("0D 0A"),   ""},
      {hex("00"),      ""},
      {hex("01"),      "<01>"},
  };
  // clang-format on
  for (const Case& c : cases) {
    for (size_t before = 0; before < 40; ++before) {
      SCOPED_TRACE(testing::Message() << toHex(c.rtf) << " after " << before);
      const std::string a(before, 'a');
      const std::string b(40 - before, 'b');
      EXPECT_EQ(a + c.body + b + c.body, bodyOf("{\\rtf1\\ansi " + a + c.rtf + b + c.rtf + "}"));
    }
  }
  // Under \pc the bytes from 0x80 up are text of the run, and 0xFF is never text.
  EXPECT_EQ("ab<E9>cd", bodyOf("{\\rtf1\\pc ab" + hex("E9 FF") + "cd}"));
}

// The input is read in blocks of 64 KiB: a word, an escape or a CR that straddles a block
// boundary reads as it does anywhere else.
TEST_F(ReaderTest, TokensAcrossBlockBoundaries) {
  const std::string snippets[] = {
      "\\par\\tab x",
      "\\li-720 y",
      "\\'e9\\'4\r\n1",
      "{\\b bold}\\ul0 u",
      "\\par\r\r\\b0 z",
      "\\bin2\r\rxy",
      "\\ul\r x",
      "\\chdate\\page w",
      "\\\r\nv",
      "{\\*\\xyz s}t",
      "\\b\r\x1A"
      "gone",
  };
  for (const std::string& snippet : snippets) {
    const std::string alone = bodyOf(snippet);
    for (size_t filler = 65536 - 16; filler <= 65536 + 1; ++filler) {
      SCOPED_TRACE(toHex(snippet) + " after " + std::to_string(filler));
      const std::string text(filler, 'a');
      EXPECT_EQ(text + alone, bodyOf(text + snippet));
    }
  }
}

// A control word with CRs inside it, or longer than the letters kept, reads the same wherever
// the block boundary cuts it: before any of its bytes, between any two, or after the last.
TEST_F(ReaderTest, ControlWordsCutAnywhereByABlockBoundary) {
  struct Case {
    std::string rtf;
    std::string body;
    int16_t leftIndent;
  };
  const Case cases[] = {
      {"\\pa\rr\\l\ri-\r7\r2\r0\r x", "<CRLF>x", -720},  // \par, \li-720 and its delimiter
      {"\\li1\r\r2 x", "2 x", 1},                        // the CR after a CR ends the word
      {"\\" + std::string(MAX_WORD_LETTERS + 3, 'z') + "-4\r5\\li9 y", "y", 9},
  };
  for (const Case& c : cases) {
    for (size_t before = 0; before <= c.rtf.size(); ++before) {
      SCOPED_TRACE(toHex(c.rtf) + " cut after " + std::to_string(before));
      const std::string text(65536 - before, 'a');
      EXPECT_EQ(text + c.body, bodyOf(text + c.rtf));
      EXPECT_EQ(c.leftIndent, Reader.paraProps.leftIndent);
    }
  }
}

std::string repeated(size_t times, const std::string& piece) {
  std::string out;
  out.reserve(times * piece.size());
  for (size_t i = 0; i < times; ++i) out += piece;
  return out;
}

TEST_F(ReaderTest, DeepNestingCostsOnlyTheStatesItSaves) {
  const int depth = 1000000;
  const std::string open(depth, '{');
  const std::string close(depth, '}');
  EXPECT_EQ("<b>x</b>y", bodyOf(inDocument(open + "\\b x" + close + "y")));
  EXPECT_TRUE(Reader.groups.empty());
  EXPECT_EQ(0, Reader.groups.blocks());

  // Groups that change nothing are one record, whatever their number; back at a shallow depth
  // the states are kept whole again, in no block.
  const Parsed unclosed = parseRtf(open + "x" + close.substr(1));
  EXPECT_EQ(RTF_ERR_UNCLOSED_GROUP, unclosed.result);
  EXPECT_EQ(1u, Reader.groups.depth());
  EXPECT_EQ(0, Reader.groups.blocks());
  const Parsed deep = parseRtf(open);
  EXPECT_EQ(RTF_ERR_UNCLOSED_GROUP, deep.result);
  EXPECT_EQ(static_cast<uint64_t>(depth), Reader.groups.depth());
  EXPECT_EQ(1, Reader.groups.blocks());
  resetReader();  // releases what the failed parse left
  EXPECT_TRUE(Reader.groups.empty());
  EXPECT_EQ(0, Reader.groups.blocks());

  // A million groups that each save another state than the one before.
  EXPECT_EQ("<b>a</b>x<b>b</b>y",
            bodyOf(inDocument("{\\b a" + repeated(depth / 2, "{\\b{\\b0 ") + "x" + close + "b}y")));
}

// The stack against a plain vector of whole states: random groups, some changing nothing, some
// changing a field to one of a few values (so that equal states meet again), some to any value,
// deep enough to fill several blocks and back, with properties changed after each return.
TEST_F(ReaderTest, SavedStatesComeBackExactlyAtAnyDepth) {
  std::mt19937 random(11);
  std::vector<GroupState> model;
  const auto change = [&] {
    switch (random() % 8) {
      case 0:
        Reader.charProps.bold = static_cast<uint8_t>(random() % 2);
        break;
      case 1:
        Reader.paraProps.leftIndent = static_cast<int16_t>(random());
        break;
      case 2:
        Reader.documentProps.landscape = static_cast<uint8_t>(random());
        break;
      case 3:
        Reader.destination = static_cast<Destination>(random() % 4);
        break;
      case 4:
        Reader.sectionProps.pageNumberY = static_cast<int16_t>(random() % 3);
        break;
      case 5:
        std::memset(&Reader.documentProps, static_cast<int>(random()), sizeof(DocumentProps));
        break;
      case 6:
        Reader.mode = static_cast<ReaderMode>(random() % 3);
        break;
      default:
        break;  // nothing
    }
  };
  int deepestBlocks = 0;
  for (int round = 0; round < 3; ++round) {
    const size_t goal = round == 1 ? 200000 : 30000;
    while (model.size() < goal) {
      if (random() % 4 == 0 && !model.empty()) {
        ASSERT_EQ(RTF_OK, closeGroup());
        ASSERT_TRUE(static_cast<const GroupState&>(Reader) == model.back()) << model.size();
        model.pop_back();
      } else {
        model.push_back(Reader);
        ASSERT_EQ(RTF_OK, openGroup());
      }
      change();
    }
    ASSERT_EQ(static_cast<uint64_t>(model.size()), Reader.groups.depth());
    deepestBlocks = std::max(deepestBlocks, Reader.groups.blocks());
    while (!model.empty()) {
      change();
      ASSERT_EQ(RTF_OK, closeGroup());
      ASSERT_TRUE(static_cast<const GroupState&>(Reader) == model.back()) << model.size();
      model.pop_back();
    }
    EXPECT_TRUE(Reader.groups.empty());
    EXPECT_EQ(0, Reader.groups.blocks());
  }
  EXPECT_GT(deepestBlocks, 10);
  EXPECT_EQ(RTF_ERR_UNMATCHED_CLOSE, closeGroup());
}

TEST_F(ReaderTest, TooManySavedStatesStopTheParse) {
  // Each group saves a state other than the one before: about 2.8 million fill the blocks.
  const std::string groups = repeated(1500000, "{\\b{\\b0 ");
  const Parsed parsed = parseRtf("a" + groups + "x");
  EXPECT_EQ(RTF_ERR_TOO_DEEP, parsed.result);
  EXPECT_EQ("error 8 parsing rtf\n", parsed.console);
  EXPECT_EQ("a", readableBody(parsed.body));
  EXPECT_EQ(GROUP_STACK_BLOCKS, Reader.groups.blocks());
  EXPECT_GT(Reader.groups.depth(), 2500000u);
  EXPECT_LT(Reader.groups.depth(), 3000000u);
  // Full, the stack still counts a group that saves the state on top.
  static_cast<GroupState&>(Reader) = Reader.groups.top();
  const uint64_t depth = Reader.groups.depth();
  EXPECT_EQ(RTF_OK, openGroup());
  EXPECT_EQ(depth + 1, Reader.groups.depth());
  Reader.charProps.bold ^= 1;
  EXPECT_EQ(RTF_ERR_TOO_DEEP, openGroup());
}

TEST_F(ReaderTest, NoMemoryForAGroupStopsTheParse) {
  // One parse each, on the path in use: the allocations are counted.
  // The first groups take no memory of their own; the next one needs the first block.
  FailAllocationsAfter = 0;
  const Parsed first = parseRtfOnce("a" + std::string(FLAT_GROUPS, '{') + "b{c}");
  FailAllocationsAfter = -1;
  EXPECT_EQ(RTF_ERR_NO_MEMORY, first.result);
  EXPECT_EQ("error 2 parsing rtf\n", first.console);
  EXPECT_EQ("ab", readableBody(first.body));
  EXPECT_EQ(static_cast<uint64_t>(FLAT_GROUPS), Reader.groups.depth());

  // The first block holds some ten thousand records; the second cannot be had.
  const std::string rtf = repeated(30000, "{\\b x{\\b0 y");
  FailAllocationsAfter = 1;
  const Parsed parsed = parseRtfOnce(rtf);
  FailAllocationsAfter = -1;
  EXPECT_EQ(RTF_ERR_NO_MEMORY, parsed.result);
  EXPECT_EQ("error 2 parsing rtf\n", parsed.console);
  const uint64_t opened = Reader.groups.depth();
  EXPECT_GT(opened, 10000);
  EXPECT_LT(opened, 60000);
  // The body is that of the document up to the brace that failed.
  size_t brace = 0;
  for (uint64_t i = 0; i <= opened; ++i) brace = rtf.find('{', i == 0 ? 0 : brace + 1);
  const Parsed upTo = parseRtfOnce(rtf.substr(0, brace));
  EXPECT_EQ(RTF_ERR_UNCLOSED_GROUP, upTo.result);
  EXPECT_EQ(opened, Reader.groups.depth());
  EXPECT_EQ(upTo.body, parsed.body);
}

TEST_F(ReaderTest, ParsesInARowDoNotShareState) {
  const std::string first = "{\\header h}{\\footer f}\\ansi\\b\\ul\\li5 {\\*\\bin9 x}";
  const Parsed a = parseRtf(first);
  const Parsed b = parseRtf("\\'e9z");
  const Parsed b2 = parseRtf("\\'e9z");
  EXPECT_EQ("<82>z", readableBody(b.body));
  EXPECT_EQ(b.body, b2.body);
  EXPECT_EQ("", b.header);
  EXPECT_EQ("", b.footer);
  EXPECT_EQ(0, Reader.paraProps.leftIndent);
}

TEST_F(ReaderTest, ResultsPrintByName) {
  EXPECT_EQ("RTF_ERR_BAD_HEX", testing::PrintToString(RTF_ERR_BAD_HEX));
  EXPECT_EQ("RTF_OK", testing::PrintToString(RTF_OK));
  EXPECT_EQ("RtfResult(9)", testing::PrintToString(static_cast<RtfResult>(9)));
}

}  // namespace
