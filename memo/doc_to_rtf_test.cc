#include "memo/doc_to_rtf.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "memo/memo_format.h"
#include "testing/conversion.h"
#include "testing/test_util.h"

namespace {

const std::string PROLOGUE(RTF_PROLOGUE);
const std::string EPILOGUE(RTF_EPILOGUE);
const std::string DATE_RTF = "{\\field{\\*\\fldinst DATE}{\\fldrslt \\chdate }}";
const std::string TIME_RTF = "{\\field{\\*\\fldinst TIME}{\\fldrslt \\chtime }}";
const std::string UNKNOWN_REPORT = "\nERROR : unknown GLED-Object in Document !\n\n";
const std::string TRUNCATED_REPORT = "\nERROR : the Document ends inside a GLED-Object !\n\n";

// The RTF between the prologue and the closing brace, which every conversion writes.
// The document must be clean: nothing reported.
// It is converted on both scan paths, which must write the same bytes.
std::string body(const std::string& doc) {
  const Conversion scalar = onScanPath(SCAN_SCALAR, [&] { return convertDoc(doc); });
  const Conversion c = onScanPath(SCAN_VECTOR, [&] { return convertDoc(doc); });
  EXPECT_TRUE(scalar.output == c.output)
      << "the scan paths differ on " << toHex(doc.substr(0, 200));
  EXPECT_EQ(scalar.console, c.console);
  EXPECT_EQ(c.console, "");
  EXPECT_FALSE(c.outcome.badContent);
  const std::string& rtf = c.output;
  EXPECT_EQ(rtf.substr(0, PROLOGUE.size()), PROLOGUE);
  EXPECT_GE(rtf.size(), PROLOGUE.size() + EPILOGUE.size());
  if (rtf.size() < PROLOGUE.size() + EPILOGUE.size()) return rtf;
  EXPECT_EQ(rtf.substr(rtf.size() - EPILOGUE.size()), EPILOGUE);
  return rtf.substr(PROLOGUE.size(), rtf.size() - PROLOGUE.size() - EPILOGUE.size());
}

std::string settings(uint8_t numberingStyle, uint8_t outlineIndent) {
  std::string object(MEMO_SETTINGS_TEMPLATE.begin(), MEMO_SETTINGS_TEMPLATE.end());
  object[SETTINGS_OFFSET_NUMBERING] = static_cast<char>(numberingStyle);
  object[SETTINGS_OFFSET_INDENT] = static_cast<char>(outlineIndent);
  return object;
}

// An outline object: marker, L 14, type, level, nine counters, back length, marker.
std::string outline(uint8_t level, const std::vector<uint8_t>& counters) {
  std::string object = hex("FF 0E 10");
  object += static_cast<char>(level);
  for (int k = 0; k < 9; ++k) {
    object += static_cast<char>(k < static_cast<int>(counters.size()) ? counters[k] : 0);
  }
  return object + hex("0D FF");
}

// A header (type 1) or footer (type 2) object whose text area begins with text.
std::string pageObject(uint8_t type, const std::string& text) {
  std::string object = hex("FF 88") + static_cast<char>(type) + hex("00 00");
  object += static_cast<char>(text.size());
  object += '\0';
  object += text.substr(0, PAGE_TEXT_AREA);
  object += std::string(PAGE_TEXT_AREA - std::min<size_t>(text.size(), PAGE_TEXT_AREA), '\0');
  return object + hex("87 FF");
}

const std::string BOLD_ON = hex("FF 04 21 03 FF");
const std::string BOLD_OFF = hex("FF 04 20 03 FF");
const std::string UNDERLINE_ON = hex("FF 04 23 03 FF");
const std::string UNDERLINE_OFF = hex("FF 04 22 03 FF");
const std::string DATE = hex("FF 07 40 6E 00 07 06 FF");
const std::string TIME = hex("FF 07 40 6E 01 06 06 FF");
const std::string PAGE_NUMBER = hex("FF 07 40 6E 02 04 06 FF");
const std::string PAGE_BREAK = hex("FF 07 40 6E 03 0F 06 FF");

class DocToRtf : public testing::Test {};

TEST_F(DocToRtf, EmptyDocumentIsPrologueAndClosingBrace) {
  const Conversion c = convertDoc("");
  EXPECT_EQ(c.output, PROLOGUE + EPILOGUE);
  EXPECT_EQ(c.console, "");
  EXPECT_FALSE(c.outcome.badContent);
  EXPECT_FALSE(c.outcome.writeFailed);
}

TEST_F(DocToRtf, TextBytes) {
  struct Case {
    std::string doc;
    std::string rtf;
  };
  const Case cases[] = {
      {hex("41 42 0D 0A 43"), "AB\r\n\\par C"},  // the paragraph end
      {"a\tb", "a\r\n\\tab b"},
      {hex("0A 0A"), "\\'0a\\'0a"},  // line feeds and carriage returns alone are characters
      {hex("0D 0D 0A 0D"), "\\'0d\r\n\\par \\'0d"},
      {hex("0A 0D"), "\\'0a\\'0d"},
      {"{x}\\", "\\{x\\}\\\\"},
      {hex("80 E9 FE"), "\\'80\\'e9\\'fe"},
      {hex("1A"), "\\'1a"},  // a raw 0x1A would end the input of an RTF reader
      {hex("00 01 04 1B 1F 20 7E 7F"), "\\'00\\'01\\'04\\'1b\\'1f" + hex("20 7E 7F")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(toHex(c.doc));
    EXPECT_EQ(toHex(body(c.doc)), toHex(c.rtf));
  }
}

TEST_F(DocToRtf, AttributesAndBodyFields) {
  struct Case {
    std::string doc;
    std::string rtf;
  };
  const Case cases[] = {
      {BOLD_ON + "x" + BOLD_OFF, "\\b x\\b0 "},
      {UNDERLINE_ON + "u" + UNDERLINE_OFF, "\\ul u\\ul0 "},
      {PAGE_BREAK + "x", "\\page x"},
      {DATE + TIME + PAGE_NUMBER, DATE_RTF + TIME_RTF + "\\chpgn "},
      // Only the sub-type counts: flags, format and frame end are not looked at.
      {hex("FF 07 40 00 02 00 00 00") + "p", "\\chpgn p"},
      {hex("FF 02 21") + "b", "\\b b"},  // L 2: type and nothing else
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(toHex(c.doc));
    const Conversion r = convertDoc(c.doc);
    EXPECT_EQ(r.output, PROLOGUE + c.rtf + EPILOGUE);
    EXPECT_EQ(r.console, "");
    EXPECT_FALSE(r.outcome.badContent);
  }
}

TEST_F(DocToRtf, HeaderAndFooterTexts) {
  struct Case {
    std::string doc;
    std::string rtf;
  };
  const Case cases[] = {
      {pageObject(1, "Page " + PAGE_NUMBER), "\r\n{\\header\\f0 Page {\\chpgn}}"},
      {pageObject(2, "Foot"), "\r\n{\\footer\\f0 Foot}"},
      {pageObject(1, DATE + " " + TIME), "\r\n{\\header\\f0 " + DATE_RTF + " " + TIME_RTF + "}"},
      // Two fields with text between them.
      {pageObject(1, PAGE_NUMBER + "x" + PAGE_NUMBER), "\r\n{\\header\\f0 {\\chpgn}x{\\chpgn}}"},
      // A first byte 0x00 means no header, whatever follows it.
      {pageObject(1, std::string(1, '\0') + "hidden"), ""},
      // The text ends at its first 0x00.
      {pageObject(2, std::string("ab") + '\0' + "cd"), "\r\n{\\footer\\f0 ab}"},
      // The document's own braces and backslashes are escaped, the fields' words are not.
      {pageObject(1, "{\\x}" + PAGE_NUMBER), "\r\n{\\header\\f0 \\{\\\\x\\}{\\chpgn}}"},
      // Control bytes but the tab escaped, high bytes as they are.
      {pageObject(1, hex("61 0A 62 0D 63 1A 09 E9")),
       "\r\n{\\header\\f0 a\\'0ab\\'0dc\\'1a\t" + hex("E9") + "}"},
      // A page break has no word in a header: its bytes stay, the control bytes escaped.
      {pageObject(1, "p" + PAGE_BREAK), "\r\n{\\header\\f0 p\xFF\\'07@n\\'03\\'0f\\'06\xFF}"},
      // The area is full: all 128 bytes and nothing after them.
      {pageObject(1, std::string(128, 'h')), "\r\n{\\header\\f0 " + std::string(128, 'h') + "}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(toHex(c.doc));
    EXPECT_EQ(toHex(body(c.doc)), toHex(c.rtf));
  }
}

TEST_F(DocToRtf, HeaderFieldMustFitInTheTextArea) {
  // A date field at offset 128 of the object would end at 135, past the area: it is no
  // field, and its sub-type byte 0x00 (offset 132) ends the text.
  const std::string text = std::string(121, 't') + DATE.substr(0, 7);
  const std::string expected = "\r\n{\\header\\f0 " + std::string(121, 't') + "\xFF\\'07@n}";
  EXPECT_EQ(toHex(body(pageObject(1, text))), toHex(expected));
  // One byte earlier it fits and is expanded.
  const std::string fits = std::string(120, 't') + DATE;
  EXPECT_EQ(body(pageObject(1, fits)),
            "\r\n{\\header\\f0 " + std::string(120, 't') + DATE_RTF + "}");
}

TEST_F(DocToRtf, LegalNumbering) {
  struct Case {
    uint8_t indent;
    uint8_t level;
    std::vector<uint8_t> counters;
    std::string rtf;
  };
  const Case cases[] = {
      {3, 2, {0, 1, 2}, "\\li600 1.2.3. "},
      {3, 0, {0}, "\\li0 1. "},
      {2, 8, {0, 1, 2, 3, 4, 5, 6, 7, 255}, "\\li1600 1.2.3.4.5.6.7.8.256. "},
      {50, 8, {}, "\\li-25536 1.1.1.1.1.1.1.1.1. "},  // 40000 twips as a signed 16-bit value
      {3, 0xFF, {}, "\\li0 "},
      {3, 9, {}, ""},
      {3, 254, {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "level " << int{c.level});
    EXPECT_EQ(body(settings(NUMBERING_LEGAL, c.indent) + outline(c.level, c.counters)), c.rtf);
  }
}

TEST_F(DocToRtf, OutlineNumbering) {
  struct Case {
    uint8_t level;
    uint8_t counter;  // of the item's own level
    std::string rtf;  // with indent 3
  };
  const Case cases[] = {
      {0, 0, "\\li0 I. "},       {0, 3, "\\li0 IV. "},
      {0, 11, "\\li0 XII. "},    {0, 12, "\\li0 XIII. "},
      {0, 48, "\\li0 XLIX. "},   {0, 255, "\\li0 CCLVI. "},
      {1, 2, "\\li300 C. "},     {1, 25, "\\li300 Z. "},
      {1, 26, "\\li300 AA. "},   {1, 27, "\\li300 BB. "},
      {1, 52, "\\li300 AAA. "},  {1, 255, "\\li300 VVVVVVVVVV. "},
      {2, 0, "\\li600 1. "},     {2, 255, "\\li600 256. "},
      {3, 1, "\\li900 b. "},     {3, 26, "\\li900 aa. "},
      {4, 0, "\\li1200 i) "},    {4, 8, "\\li1200 ix) "},
      {4, 13, "\\li1200 xiv) "}, {5, 4, "\\li1500 e) "},
      {5, 28, "\\li1500 cc) "},  {6, 9, "\\li1800 10) "},
      {7, 5, "\\li2100 "},       {8, 5, "\\li2400 "},
      {0xFF, 0, "\\li0 "},       {9, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "level " << int{c.level} << " counter " << int{c.counter});
    std::vector<uint8_t> counters(9, 7);  // other levels' counters do not show
    if (c.level <= 8) counters[c.level] = c.counter;
    EXPECT_EQ(body(settings(0, 3) + outline(c.level, counters)), c.rtf);
  }
}

TEST_F(DocToRtf, RomanNumeralsUpToTwelveAreTheClassicTable) {
  const char* upper[] = {"I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX", "X", "XI", "XII"};
  for (uint8_t c = 0; c < 12; ++c) {
    std::vector<uint8_t> counters(9, 0);
    counters[0] = c;
    counters[4] = c;
    std::string lower = upper[c];
    for (char& ch : lower) ch = static_cast<char>(ch - 'A' + 'a');
    EXPECT_EQ(body(settings(2, 1) + outline(0, counters) + outline(4, counters)),
              std::string("\\li0 ") + upper[c] + ". \\li400 " + lower + ") ");
  }
}

TEST_F(DocToRtf, SettingsLastForTheRestOfTheDocument) {
  // Without a settings object: outline style, indent 0.
  EXPECT_EQ(body(outline(1, {0, 2})), "\\li0 C. ");
  // A legal settings object switches the rest of its document, and no later one.
  EXPECT_EQ(body(settings(NUMBERING_LEGAL, 2) + outline(1, {0, 2}) + outline(1, {0, 3})),
            "\\li200 1.3. \\li200 1.4. ");
  EXPECT_EQ(body(outline(1, {0, 2})), "\\li0 C. ");
  // Within one document, until a settings object with another style.
  EXPECT_EQ(body(settings(NUMBERING_LEGAL, 0) + outline(0, {1}) + settings(0, 1) + outline(0, {1})),
            "\\li0 2. \\li0 II. ");
}

TEST_F(DocToRtf, UnknownObjectsAreReportedAndSkipped) {
  struct Case {
    std::string doc;
    std::string rtf;
    std::vector<uint64_t> markers;  // the offset of each object reported
  };
  const Case cases[] = {
      {"a" + hex("FF 05 77 01 04 FF") + "b", "ab", {1}},               // unknown type
      {"a" + hex("FF 07 40 6E 04 00 06 FF") + "b", "ab", {1}},         // unknown field sub-type
      {"a" + hex("FF 00") + "b" + hex("FF 01") + "c", "abc", {1, 4}},  // length byte 0 and 1
      {hex("FF 03 30 FF FF 03 31 FF") + BOLD_ON, "\\b ", {0, 4}},      // one report per object
      // A field sub-type after another object, and behind text alone.
      {"ab" + hex("FF 05 77 01 04 FF") + "cd" + hex("FF 07 40 6E 04 00 06 FF"), "abcd", {2, 10}},
      {"xyz" + hex("FF 07 40 6E 04 00 06 FF"), "xyz", {3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(toHex(c.doc));
    const Conversion r = convertDoc(c.doc);
    EXPECT_EQ(r.output, PROLOGUE + c.rtf + EPILOGUE);
    std::string reports;
    std::vector<uint64_t> markers;
    for (const Problem& p : r.problems) {
      EXPECT_EQ(p.code, PROBLEM_UNKNOWN_OBJECT);
      markers.push_back(p.offset);
      reports += UNKNOWN_REPORT;
    }
    EXPECT_EQ(markers, c.markers);
    EXPECT_EQ(r.console, reports);
    EXPECT_TRUE(r.outcome.badContent);
    EXPECT_FALSE(r.outcome.writeFailed);
  }
}

TEST_F(DocToRtf, DocumentEndingInsideAnObjectIsClosedAndReportedOnce) {
  // Text, then a header object with "abc" cut at every length, the marker alone included.
  const std::string header = pageObject(1, "abc");
  for (size_t n = 1; n < header.size(); ++n) {
    SCOPED_TRACE(n);
    const Conversion r = convertDoc("x" + BOLD_ON + header.substr(0, n));
    EXPECT_EQ(r.output, PROLOGUE + "x\\b " + EPILOGUE);
    EXPECT_EQ(r.console, TRUNCATED_REPORT);
    ASSERT_EQ(r.problems.size(), 1u);
    EXPECT_EQ(r.problems[0].offset, 6u);  // the header's marker
    EXPECT_TRUE(r.outcome.badContent);
  }
  const Conversion whole = convertDoc("x" + BOLD_ON + header);
  EXPECT_EQ(whole.output, PROLOGUE + "x\\b \r\n{\\header\\f0 abc}" + EPILOGUE);
  EXPECT_FALSE(whole.outcome.badContent);
}

TEST_F(DocToRtf, ObjectTooShortForItsFieldsReadsZeros) {
  // A full outline object leaves counters behind; a short one after it reads 0x00 for its
  // missing level and counters: level 0, counter 0.
  EXPECT_EQ(body(settings(0, 1) + outline(0, {9}) + hex("FF 02 10")), "\\li0 X. \\li0 I. ");
  // A field without its sub-type byte after a time field reads as a date.
  EXPECT_EQ(body(TIME + hex("FF 03 40 FF")), TIME_RTF + DATE_RTF);
}

// A CR is the paragraph end with the LF after it, also where the LF stands in the next input
// block, and a character \'0d where no LF follows: before an object, or at the end.
TEST_F(DocToRtf, CarriageReturnAtTheEdgeOfABlock) {
  const std::string full(DOC_INPUT_BLOCK_SIZE - 1, 'a');
  EXPECT_EQ(body(full + hex("0D 0A") + "b"), full + "\r\n\\par b");
  EXPECT_EQ(body(full + hex("0D") + "b"), full + "\\'0db");
  EXPECT_EQ(body(full + hex("0D")), full + "\\'0d");
  EXPECT_EQ(body(hex("0D") + BOLD_ON + hex("0A")), "\\'0d\\b \\'0a");
}

TEST_F(DocToRtf, SpecialByteAtAnyPlaceOfARun) {
  struct Case {
    std::string doc;
    std::string rtf;
  };
  const Case cases[] = {
      {hex("0D 0A"), "\r\n\\par "},
      {hex("09"), "\r\n\\tab "},
      {hex("0A"), "\\'0a"},
      {hex("0D"), "\\'0d"},
      {hex("01"), "\\'01"},
      {"{", "\\{"},
      {"}", "\\}"},
      {"\\", "\\\\"},
      {hex("1A"), "\\'1a"},
      {hex("7F"), hex("7F")},
      {hex("80"), "\\'80"},
      {hex("FE"), "\\'fe"},
      {BOLD_ON, "\\b "},
      {DATE, DATE_RTF},
  };
  for (const Case& c : cases) {
    for (size_t before = 0; before < 40; ++before) {
      SCOPED_TRACE(testing::Message() << toHex(c.doc) << " after " << before);
      const std::string a(before, 'a');
      const std::string b(40 - before, 'b');
      EXPECT_EQ(body(a + c.doc + b + c.doc), a + c.rtf + b + c.rtf);
    }
  }
}

TEST_F(DocToRtf, LongDocumentStreamsThroughTheBlocks) {
  // Pieces whose RTF is known, repeated well past the output block, so that escapes and
  // objects straddle every block end.
  const std::string piece = "Text " + BOLD_ON + "b" + BOLD_OFF + hex("E9 0D 0A 09 7B");
  const std::string pieceRtf = "Text \\b b\\b0 \\'e9\r\n\\par \r\n\\tab \\{";
  std::string doc;
  std::string rtf;
  for (int i = 0; i < 20000; ++i) {
    doc += piece;
    rtf += pieceRtf;
    if (i % 7 == 0) {
      doc += 'z';
      rtf += 'z';
    }
  }
  ASSERT_GT(rtf.size(), 2 * RTF_OUTPUT_BLOCK_SIZE);
  const Conversion c = convertDoc(doc);
  EXPECT_TRUE(c.output == PROLOGUE + rtf + EPILOGUE);
  EXPECT_EQ(c.output.size(), PROLOGUE.size() + rtf.size() + EPILOGUE.size());
}

TEST_F(DocToRtf, ObjectAcrossTheEndOfAnInputBlock) {
  // Objects that begin just before the end of an input block, or whose marker is its last byte,
  // are read whole from both blocks.
  const size_t block = DOC_INPUT_BLOCK_SIZE;
  const std::string header = pageObject(2, "F" + PAGE_NUMBER);
  for (size_t k = 1; k <= 12; ++k) {
    SCOPED_TRACE(k);
    const std::string text(block - k, 'a');
    EXPECT_TRUE(body(text + BOLD_ON + "x") == text + "\\b x");
    EXPECT_TRUE(body(text + header + "x") == text + "\r\n{\\footer\\f0 F{\\chpgn}}x");
  }
}

TEST_F(DocToRtf, WriteFailureIsToldApartFromBadContent) {
  struct Case {
    std::string doc;
    size_t room;  // bytes the output takes
    bool badContent;
  };
  const Case cases[] = {
      {"small", 0, false},
      {std::string(300000, 'x'), 200000, false},  // fails while converting, not at the end
      {"x" + hex("FF 03 30 FF"), 0, true},        // both: bad content and the write failure
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.room);
    FailingSink out(c.room);
    const ConversionOutcome outcome = memoToRtf(bytesOf(c.doc), out);
    EXPECT_TRUE(outcome.writeFailed);
    EXPECT_EQ(outcome.badContent, c.badContent);
    EXPECT_EQ(out.written().size(), c.room);
  }
}

TEST_F(DocToRtf, InputThatCannotBeReadIsReported) {
  FailingSource in("ab");
  std::vector<uint8_t> rtf;
  VectorSink out(rtf);
  RecordingReporter reporter;
  const ConversionOutcome outcome = memoToRtf(in, out, reporter);
  EXPECT_EQ(std::string(rtf.begin(), rtf.end()), PROLOGUE + "ab" + EPILOGUE);
  EXPECT_TRUE(outcome.badContent);
  EXPECT_EQ(reporter.console(), "\nERROR : the input file could not be read completely !\n\n");
  ASSERT_EQ(reporter.problems().size(), 1u);
  EXPECT_EQ(reporter.problems()[0].offset, 2u);  // the bytes read
}

}  // namespace
