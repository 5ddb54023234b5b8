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
#include "testing/conversion.h"
#include "testing/documents.h"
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

// The body of a converted document, readable; fails unless the preamble is the expected one.
std::string bodyAfter(const Conversion& c, const std::string& header = "",
                      const std::string& footer = "") {
  EXPECT_EQ(toHex(preamble(header, footer)), toHex(c.output.substr(0, PREAMBLE_SIZE)));
  return readableBody(c.output.substr(std::min(c.output.size(), size_t{PREAMBLE_SIZE})));
}

using RtfToDocTest = RtfTest;

TEST_F(RtfToDocTest, BoldWordAndParagraph) {
  const Conversion c = convertRtf("{\\rtf1\\ansi {\\b bold}\\par plain}");
  EXPECT_EQ(
      toHex(preamble() + hex("FF 04 21 03 FF") + "bold" + hex("FF 04 20 03 FF 0D 0A") + "plain"),
      toHex(c.output));
  EXPECT_FALSE(c.outcome.badContent);
  EXPECT_FALSE(c.outcome.writeFailed);
  EXPECT_EQ("", c.console);
}

TEST_F(RtfToDocTest, NothingEmittedGivesThePreambleAlone) {
  const Conversion c = convertRtf("{\\rtf1}");
  ASSERT_EQ(size_t{PREAMBLE_SIZE}, c.output.size());
  EXPECT_EQ(toHex(preamble()), toHex(c.output));
  // Header object: marker, length 136, type 1, reserved, text length 0, empty text area.
  EXPECT_EQ(toHex(hex("FF 88 01 00 00 00 00") + std::string(128, '\0') + hex("87 FF")),
            toHex(c.output.substr(SETTINGS_SIZE, PAGE_OBJECT_SIZE)));
  EXPECT_EQ(toHex(preamble()), toHex(convertRtf("").output));
}

TEST_F(RtfToDocTest, HeaderAndFooterWithFields) {
  const Conversion c = convertRtf("{\\rtf1{\\header Page \\chpgn}{\\footer \\chdate}x}");
  // Page and a space, then the page-number field: 13 bytes of text.
  EXPECT_EQ(toHex(hex("FF 88 01 00 00 0D 00") + "Page " + hex("FF 07 40 6E 02 04 06 FF") +
                  std::string(115, '\0') + hex("87 FF")),
            toHex(c.output.substr(SETTINGS_SIZE, PAGE_OBJECT_SIZE)));
  // The date field, with its sub-type 0x00 in the document.
  EXPECT_EQ(toHex(hex("FF 88 02 00 00 08 00 FF 07 40 6E 00 07 06 FF") + std::string(120, '\0') +
                  hex("87 FF")),
            toHex(c.output.substr(SETTINGS_SIZE + PAGE_OBJECT_SIZE, PAGE_OBJECT_SIZE)));
  EXPECT_EQ("x", readableBody(c.output.substr(PREAMBLE_SIZE)));

  const Conversion time = convertRtf("{\\header \\chtime\\page\\tab\\par}");
  EXPECT_EQ("x", bodyAfter(convertRtf(inDocument("{\\header a}{\\header b}x")), "ab"));
  EXPECT_EQ("", bodyAfter(time, hex("FF 07 40 6E 01 06 06 FF 04 09")));  // the \par dropped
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
      {"\\pca\\'ffx", "x"},
      {"a\x01"
       "b\x02"
       "c\x03"
       "d\x04"
       "e",
       "a<01>b<02>c<03>d<04>e"},  // text bytes, never fields
      {"\\'01\\'04\\'00", "<01><04><00>"},
      {"\\'0a\\'0d\\'1a\\par", "<0A><0D><1A><CRLF>"},  // only \par is a paragraph end
      {"{\\fonttbl x}{\\stylesheet y}{\\info{\\title z}}{\\pict 0a}", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(toHex(c.rtf));
    EXPECT_EQ(c.body, bodyAfter(convertRtf(inDocument(c.rtf))));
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
      {"{{\\header " + std::string(90, 'h') + "}{\\footer " + std::string(90, 'f') + "}}",
       std::string(79, 'h'), std::string(79, 'f'), true},
      {"{\\header " + std::string(79, 'a') + "\\'00}", std::string(79, 'a'), "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rtf);
    const Conversion converted = convertRtf(c.rtf);
    EXPECT_EQ("", bodyAfter(converted, c.header, c.footer));
    EXPECT_EQ(c.cut, converted.outcome.badContent);
    EXPECT_EQ(c.cut ? "\nERROR : header or footer text longer than 79 bytes, cut there !\n" : "",
              converted.console);  // once per conversion
  }
}

TEST_F(RtfToDocTest, ParseErrorKeepsWhatWasEmitted) {
  const Conversion c = convertRtf("{\\rtf1 abc}}def");
  EXPECT_EQ("abc", bodyAfter(c));
  EXPECT_TRUE(c.outcome.badContent);
  EXPECT_FALSE(c.outcome.writeFailed);
  EXPECT_EQ("error 1 parsing rtf\n", c.console);
}

TEST_F(RtfToDocTest, ParseErrorSaysWhereTheReaderStopped) {
  struct Case {
    std::string rtf;
    RtfResult error;
    uint64_t offset;  // the byte it stopped at, or where the input ended
  };
  const std::string far(100000, 'x');  // past the first input block
  const Case cases[] = {
      {"{\\rtf1 abc}}def", RTF_ERR_UNMATCHED_CLOSE, 11},
      {"{\\rtf1 x\\'4g}", RTF_ERR_BAD_HEX, 11},
      {"{\\rtf1 x", RTF_ERR_UNCLOSED_GROUP, 8},
      {"{\\rtf1 x" + hex("1A") + "}", RTF_ERR_UNCLOSED_GROUP, 8},  // a 0x1A ends the input
      {"{\\rtf1 x\\", RTF_ERR_EOF_IN_CONTROL, 9},
      {"{" + far + "}}", RTF_ERR_UNMATCHED_CLOSE, 100002},
      {"{" + far + "\r\n}\r\n}", RTF_ERR_UNMATCHED_CLOSE, 100006},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rtf.substr(0, 20));
    const Conversion converted = convertRtf(c.rtf);
    ASSERT_EQ(1u, converted.problems.size());
    EXPECT_EQ(PROBLEM_PARSE_ERROR, converted.problems[0].code);
    EXPECT_EQ(c.error, converted.problems[0].number);
    EXPECT_EQ(c.offset, converted.problems[0].offset);
  }
}

TEST_F(RtfToDocTest, ConversionsInARowAreIndependent) {
  const std::string rtf = "{\\rtf1\\ansi{\\header h\\chpgn}\\b x\\'e9\\ul y";
  const Conversion first = convertRtf(rtf);
  const Conversion again = convertRtf(rtf);
  EXPECT_EQ(toHex(first.output), toHex(again.output));
  EXPECT_EQ("x", bodyAfter(convertRtf("{x}")));
}

TEST_F(RtfToDocTest, FullOutputIsAWriteFailure) {
  for (size_t room : {size_t{0}, size_t{SETTINGS_SIZE}, size_t{PREAMBLE_SIZE + 1}}) {
    SCOPED_TRACE(room);
    FailingSink out(room);
    const std::string rtf = "{\\rtf1 xy}";
    const ConversionOutcome outcome = rtfToMemo(bytesOf(rtf), out);
    EXPECT_TRUE(outcome.writeFailed);
    EXPECT_FALSE(outcome.badContent);
  }
}

// A sink that can write at an offset writes the body once, straight after room for the
// preamble, and the preamble into it at the end: the same bytes and reports as the staged body.
// Its failures are failures of the output, never of a staging; no room at all stops the
// conversion before it reads.
TEST_F(RtfToDocTest, TheBodyGoesStraightIntoASinkThatCanWriteAtAnOffset) {
  // Takes room bytes; writeAt fails when failsAt, else writes over what was written.
  class RoomSink final : public Sink {
   public:
    RoomSink(size_t room, bool failsAt) : room_(room), failsAt_(failsAt) {}
    bool write(const uint8_t* bytes, size_t size) override {
      if (bytes_.size() + size > room_) return false;
      bytes_.append(reinterpret_cast<const char*>(bytes), size);
      return true;
    }
    bool canWriteAt() const override { return true; }
    bool writeAt(uint64_t offset, const uint8_t* bytes, size_t size) override {
      if (failsAt_ || offset + size > bytes_.size()) return false;
      bytes_.replace(offset, size, reinterpret_cast<const char*>(bytes), size);
      return true;
    }
    const std::string& bytes() const { return bytes_; }

   private:
    size_t room_;
    bool failsAt_;
    std::string bytes_;
  };
  std::string big = "{\\rtf1{\\footer f\\chpgn}";
  while (big.size() < 300000) big += "{\\b x}\\'e9 y{\\i i}\\par ";
  for (const std::string& rtf :
       {std::string("{\\rtf1 x}"), std::string("{\\rtf1{\\header h\\chdate}a{\\ul b}"),
        std::string("{\\rtf1}"), big}) {
    SCOPED_TRACE(rtf.substr(0, 40));
    RecordingReporter staged;
    FailingSink plain(1 << 30);
    MemoryScratch body;
    SpanSource from(bytesOf(rtf));
    const ConversionOutcome expected = rtfToMemo(from, plain, body, staged);
    RecordingReporter straight;
    RoomSink out(1 << 30, false);
    MemoryScratch unused;
    SpanSource in(bytesOf(rtf));
    const ConversionOutcome outcome = rtfToMemo(in, out, unused, straight);
    EXPECT_EQ(toHex(plain.written()), toHex(out.bytes()));
    EXPECT_EQ(staged.console(), straight.console());
    EXPECT_EQ(expected.badContent, outcome.badContent);
    EXPECT_FALSE(outcome.writeFailed);
    uint8_t byte = 0;
    ASSERT_TRUE(unused.rewind());
    EXPECT_EQ(0u, unused.read(&byte, 1)) << "the body was staged";
  }
  struct Failure {
    size_t room;
    bool failsAt;
    std::string console;  // what is reported
  };
  const Failure failures[] = {
      {0, false, ""},                     // no room for the preamble: the input is not read
      {PREAMBLE_SIZE - 1, false, ""},     // the same
      {PREAMBLE_SIZE + 1000, false, ""},  // the body fails: reading stops there
      {size_t{1} << 30, true, "error 3 parsing rtf\n"},  // the preamble at the end fails
  };
  // A group left open, reported only where the input is read to its end.
  const std::string open = big + "{";
  for (const Failure& f : failures) {
    SCOPED_TRACE(f.room);
    RoomSink out(f.room, f.failsAt);
    MemoryScratch unused;
    SpanSource in(bytesOf(open));
    RecordingReporter reporter;
    const ConversionOutcome outcome = rtfToMemo(in, out, unused, reporter);
    EXPECT_TRUE(outcome.writeFailed);
    EXPECT_EQ(f.console, reporter.console());
    EXPECT_LE(out.bytes().size(), f.room);
  }
}

// A staged body that cannot be written or read back fails the conversion after its report.
TEST_F(RtfToDocTest, StagingThatFailsIsAWriteFailure) {
  class BrokenScratch final : public Scratch {
   public:
    explicit BrokenScratch(bool writes) : writes_(writes) {}
    bool write(const uint8_t*, size_t) override { return writes_; }
    bool rewind() override { return true; }
    size_t read(uint8_t*, size_t) override { return 0; }
    bool failed() const override { return true; }

   private:
    bool writes_;
  };
  for (bool writes : {false, true}) {
    SCOPED_TRACE(writes);
    BrokenScratch body(writes);
    const std::string rtf = "{\\rtf1 x}";
    SpanSource in(bytesOf(rtf));
    FailingSink out(1 << 20);  // an output that cannot be written at an offset: the body is staged
    RecordingReporter reporter;
    const ConversionOutcome outcome = rtfToMemo(in, out, body, reporter);
    EXPECT_TRUE(outcome.writeFailed);
    EXPECT_EQ("\nERROR : the temporary body file could not be written completely !\n",
              reporter.console());
  }
}

// An input whose read fails ends where it failed: that it ended inside a group or a control
// word is no fault of its text, and only the failed read is reported; a fault of the text
// before it still is.
TEST_F(RtfToDocTest, InputThatCannotBeReadIsReportedAsThatAlone) {
  const std::string unreadable = "\nERROR : the RTF file could not be read completely !\n";
  struct Case {
    std::string rtf;
    std::string console;
  };
  const Case cases[] = {
      {"{\\rtf1 {\\b ab", unreadable},
      {"{\\rtf1 ab\\", unreadable},
      {"{\\rtf1 a}}", "error 1 parsing rtf\n" + unreadable},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rtf);
    FailingSource in(c.rtf);
    std::vector<uint8_t> doc;
    VectorSink out(doc);
    MemoryScratch body;
    RecordingReporter reporter;
    const ConversionOutcome outcome = rtfToMemo(in, out, body, reporter);
    EXPECT_TRUE(outcome.badContent);
    EXPECT_FALSE(outcome.writeFailed);
    EXPECT_EQ(c.console, reporter.console());
    EXPECT_EQ(PROBLEM_RTF_UNREADABLE, reporter.problems().back().code);
    EXPECT_EQ(c.rtf.size(), reporter.problems().back().offset);
  }
}

// Word processors' RTF: every file becomes a well-formed Memo document.

// What the word processors' files show in the body: letters of their code page, Unicode
// characters, quotes and dashes, table rows, and '?' where the file's code page has letters
// the document cannot hold. missing: bytes that must not be there (what the files used to
// show instead).
TEST_F(RtfToDocTest, CorpusTextArrivesInTheBody) {
  const std::string dir = std::string(KALVEN_SOURCE_DIR) + "/../shared/interop-rtf-samples/corpus/";
  if (!std::filesystem::is_directory(dir)) GTEST_SKIP() << "no RTF corpus at " << dir;
  struct Case {
    const char* file;
    std::vector<std::string> texts;  // pieces of the readable body as they must come out
    std::vector<std::string> missing;
  };
  const Case cases[] = {
      {"pub-king.rtf",
       {"I am happy to join with you today in what will go down in history",
        "justice emerges. <CRLF>"},  // \~ is a space
       {}},
      // Code page 932, but the Western text stands in fonts of the ANSI set: Windows-1252.
      // The Japanese text, in fonts of the Japanese set, is a '?' for every character: its
      // plain trail bytes (the "X" and "y" of 83 58 83 79) do not leak as letters.
      {"pub-europe.rtf",
       {"<AD>Hola<CRLF>Liga espa<A4>ola",
        "Les Mis<82>rables<CRLF>Les difficult<82>s <85> d<82>finir",
        "M<81>nchen<CRLF><99>sterreich",
        "<CRLF>?????"
        "<CRLF><AD>Hola",  // Spanish, five characters of two bytes
        "<CRLF>?????"
        "<CRLF>Les Mis",  // French
        "<CRLF>????"
        "<CRLF>M<81>nchen"},  // German
       {"<B3>", "Mis?rables", "?X?", "?y?"}},
      // Mac Roman: the curly quotes of the English line. The Japanese, Chinese and Korean
      // lines stand in fonts of their own sets (932, 936, 949), whose \uN characters have no
      // place: their fallbacks are the text, a '?' for each character.
      {"pub-mac.rtf",
       {"This file has been created by \"Office for Mac\".",
        "<CRLF>????????Office for Mac???????"
        "<CRLF>",
        "<CRLF>?????\"Office for Mac\"????"
        "<CRLF>",
        "<CRLF>? ??? \"Office for Mac\"? ?? ???????.<CRLF>"},
       {"<E3>Office", "<80><F1><80><C7>", "?t?@?C", "?R\""}},
      // \uN under \uc0: a bullet, dashes and quotes; CJK letters as '?', the list's arrow as
      // a bullet.
      {"pub-special-chars.rtf",
       {"?????????????",
        "<FA><09><FA><CRLF><FA><09>-<CRLF><FA><09>-<CRLF><FA><09>'<CRLF><FA><09>'<CRLF>"
        "<FA><09>\"<CRLF><FA><09>\"<CRLF>"},
       {}},
      // Tables: one paragraph per row, cells separated by tabs.
      {"pub-table-word.rtf",
       {"Text<CRLF>A<09>B<09>C<CRLF>D<09>E<09>F<CRLF>G<09>H<09>I<CRLF>Blah<CRLF>",
        "J<09>K<09>L<CRLF>M<09>N<09>O<CRLF>P<09>Q<09>R<CRLF>foo"},
       {"IBlah"}},
      {"pub-table-gdoc.rtf", {"A<09>B<09>C<CRLF>D<09>E<09>F<CRLF>G<09>H<09>I<CRLF>Blah"}, {}},
      {"pub-table-libre.rtf", {"A<09>B<09>C<CRLF>D<09>E<09>F<CRLF>G<09>H<09>I<CRLF>Blah"}, {}},
      // \plain after the bold heading ends the bold; the cells of each quote's row.
      {"pub-shakespeare.rtf",
       {"<b>Shakespeare quotes<CRLF></b><CRLF>The Tempest<09>We are such stuff",
        "rounded with a sleep.<CRLF>Hamlet<09>There is"},
       {}},
      {"pub-brace_mismatch_2.rtf", {"This file contains an extra brace in the middle."}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const Conversion converted = convertRtf(readFile(dir + c.file));
    EXPECT_EQ("", memoDocumentFault(converted.output));
    const std::string body = readableBody(converted.output.substr(PREAMBLE_SIZE));
    for (const std::string& text : c.texts) EXPECT_NE(std::string::npos, body.find(text)) << text;
    for (const std::string& text : c.missing) EXPECT_EQ(std::string::npos, body.find(text)) << text;
  }
}

}  // namespace

// What the document cannot hold is counted where the text that shows it would have gone: not in
// groups that are skipped anyway, not twice for another rendering of the same thing.
TEST_F(RtfToDocTest, WhatCannotBeKeptIsCountedOnce) {
  struct Case {
    const char* rtf;
    LossKind kind;
    uint64_t count;
  };
  const Case cases[] = {
      {"{\\rtf1 {\\i a}{\\i b}\\i0 c{\\i d}}", LOSS_ITALIC, 2},  // "ab" and "d"
      {"{\\rtf1 \\i a\\par\\par b\\i0}", LOSS_ITALIC, 1},        // paragraph ends leave a run
      {"{\\rtf1 \\i \\par\\i0 x}", LOSS_ITALIC, 0},              // no text in it
      {"{\\rtf1 \\plain\\super 1\\nosupersub 2\\sub 3\\plain 4}", LOSS_SUPERSCRIPT, 1},
      {"{\\rtf1 \\super 1\\sub 2}", LOSS_SUBSCRIPT, 1},
      {"{\\rtf1 \\striked1 x\\striked0 y\\strike z}", LOSS_STRIKETHROUGH, 2},
      {"{\\rtf1 {\\header \\v ab}{\\v\\par c}}", LOSS_HIDDEN, 4},  // in the header too
      {"{\\rtf1 {\\*\\unknown {\\v x}}{\\stylesheet{\\v y}}}", LOSS_HIDDEN, 0},
      {"{\\rtf1 {\\pict 0}{\\*\\shppict{\\pict 1}}{\\nonshppict{\\pict 2}}}", LOSS_PICTURE, 2},
      {"{\\rtf1 {\\header {\\pict 0}}{\\fonttbl{\\pict 1}}{\\*\\x{\\pict 2}}}", LOSS_PICTURE, 1},
      {"{\\rtf1 {\\shp{\\*\\shpinst{\\sp{\\sv{\\pict 0}}}}{\\shptxt box}}}", LOSS_OBJECT, 1},
      {"{\\rtf1 {\\shp{\\*\\shpinst{\\sp{\\sv{\\pict 0}}}}{\\shptxt box}}}", LOSS_PICTURE, 0},
      {"{\\rtf1 {\\object{\\result{\\pict 0}}}}", LOSS_PICTURE, 0},
      {"{\\rtf1 {\\field{\\*\\fldinst REF x}{\\fldrslt a}}{\\field{\\*\\fldinst  date}}}",
       LOSS_FIELD, 1},
      {"{\\rtf1 {\\field{\\*\\fldinst TOC}{\\fldrslt {\\field{\\*\\fldinst PAGEREF x}}}}}",
       LOSS_FIELD, 2},
      // Rows with paragraphs in their cells are one table; a paragraph between rows ends it.
      {"{\\rtf1 \\trowd a\\par b\\cell c\\cell\\row\\trowd d\\cell\\row}", LOSS_TABLE, 1},
      {"{\\rtf1 \\trowd a\\cell\\row x\\par\\trowd b\\cell\\row}", LOSS_TABLE, 2},
      {"{\\rtf1 a\\cell b\\cell\\row c\\cell\\row}", LOSS_TABLE, 1},  // rows without \trowd
      {"{\\rtf1 \\ansicpg1361 \\'e0\\'e1{\\fonttbl{\\f0 \\'e2;}}}", LOSS_UNPLACED, 2},
      {"{\\rtf1 \\uc0\\u20013{\\*\\x\\u20013}\\uc1\\u20014?}", LOSS_UNPLACED, 2},
      {"{\\rtf1 \\u233?\\'e9}", LOSS_UNPLACED, 0},  // both placed: an e acute
      {"{\\rtf1 {\\footer 123456789012345678901234567890123456789012345678901234567890"
       "1234567890123456789\\chpgn}}",
       LOSS_FOOTER_CUT, 1},  // 79 bytes, then the field, which cuts the text
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rtf);
    (void)parseRtf(c.rtf);
    EXPECT_EQ(LostCounts[c.kind], c.count);
  }
}
