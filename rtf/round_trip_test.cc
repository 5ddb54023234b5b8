// Memo document -> RTF -> Memo document over generated documents: the result is the document as
// the format lets it come back (the normalisation below), byte for byte.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "memo/doc_to_rtf.h"
#include "memo/memo_format.h"
#include "rtf/rtf_test_util.h"
#include "rtf/rtf_to_doc.h"
#include "testing/conversion.h"
#include "testing/test_util.h"

namespace {

const std::string BOLD_ON = hex("FF 04 21 03 FF");
const std::string BOLD_OFF = hex("FF 04 20 03 FF");
const std::string UNDERLINE_ON = hex("FF 04 23 03 FF");
const std::string UNDERLINE_OFF = hex("FF 04 22 03 FF");
// By sub-type: date, time, page number, page break.
const std::string FIELDS[] = {hex("FF 07 40 6E 00 07 06 FF"), hex("FF 07 40 6E 01 06 06 FF"),
                              hex("FF 07 40 6E 02 04 06 FF"), hex("FF 07 40 6E 03 0F 06 FF")};

std::string pageObject(uint8_t type, const std::string& text) {
  std::string area = text;
  area.resize(PAGE_TEXT_AREA, '\0');
  return hex("FF 88") + static_cast<char>(type) + hex("00 00") + static_cast<char>(text.size()) +
         hex("00") + area + hex("87 FF");
}

struct Sample {
  std::string doc;       // the generated document
  std::string expected;  // what RTF to Memo gives back for it
};

class Generator {
 public:
  explicit Generator(uint32_t seed) : rng_(seed) {}

  Sample document() {
    std::string header, headerBack, footer, footerBack;
    pageText(header, headerBack);
    pageText(footer, footerBack);
    Sample s;
    const std::string settings(MEMO_SETTINGS_TEMPLATE.begin(), MEMO_SETTINGS_TEMPLATE.end());
    s.doc = settings + pageObject(0x01, header) + pageObject(0x02, footer);
    s.expected = settings + pageObject(0x01, headerBack) + pageObject(0x02, footerBack);
    body(s);
    return s;
  }

 private:
  int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

  // Header or footer text: bytes that a page text can hold and whole date, time and page-number
  // fields. back is the text as it returns, the same bytes.
  void pageText(std::string& text, std::string& back) {
    if (below(4) == 0) return;  // none
    const int items = below(30);
    for (int i = 0; i < items; ++i) {
      std::string item, itemBack;
      if (below(6) == 0) {
        const int subType = below(3);
        item = itemBack = FIELDS[subType];
      } else {
        const char* const specials = "{}\\\x1A\t\xFF@\r\n\x01\x04";
        uint8_t c = below(3) == 0 ? static_cast<uint8_t>(specials[below(11)])
                                  : static_cast<uint8_t>(0x01 + below(0xFF));
        // 0x05 stands for the 0x00 of a date field in a captured text.
        if (c == NUL_PLACEHOLDER) c = 'x';
        // A 0xFF two bytes before a '@' that is not a field's own reads as a field (also the
        // closing marker of a field).
        if (c == '@' && text.size() >= 2 && static_cast<uint8_t>(text[text.size() - 2]) == 0xFF) {
          c = 'A';
        }
        item = itemBack = std::string(1, static_cast<char>(c));
      }
      if (back.size() + itemBack.size() > 79) break;
      text += item;
      back += itemBack;
    }
  }

  // The body: text bytes of every value but 0xFF, paragraph ends, attribute objects and fields.
  // Attribute objects come back only in front of a character (after its field), and only where
  // the attribute changed since the last character; every text byte comes back as it is.
  void body(Sample& s) {
    bool bold = false, underline = false, lastBold = false, lastUnderline = false;
    auto attributes = [&]() {
      if (bold != lastBold) s.expected += bold ? BOLD_ON : BOLD_OFF;
      if (underline != lastUnderline) s.expected += underline ? UNDERLINE_ON : UNDERLINE_OFF;
      lastBold = bold;
      lastUnderline = underline;
    };
    const int items = below(300);
    for (int i = 0; i < items; ++i) {
      const int kind = below(20);
      if (kind == 0) {
        bold = below(2);
        s.doc += bold ? BOLD_ON : BOLD_OFF;
      } else if (kind == 1) {
        underline = below(2);
        s.doc += underline ? UNDERLINE_ON : UNDERLINE_OFF;
      } else if (kind == 2) {
        const int subType = below(4);
        s.doc += FIELDS[subType];
        s.expected += FIELDS[subType];
        attributes();
      } else if (kind == 3) {
        s.doc += hex("0D 0A");
        attributes();
        s.expected += hex("0D 0A");
      } else {
        const char* const specials = "{}\\\x1A\t\r\n\x01\x02\x03\x04";
        const uint8_t c = kind == 4   ? static_cast<uint8_t>(specials[below(11)])
                          : kind == 5 ? static_cast<uint8_t>(0x80 + below(0x7F))
                                      : static_cast<uint8_t>(below(0xFF));
        s.doc.push_back(static_cast<char>(c));
        attributes();
        s.expected.push_back(static_cast<char>(c));
      }
    }
  }

  std::mt19937 rng_;
};

// The body and both page texts, readable, for a failure message.
std::string describe(const std::string& doc) {
  if (doc.size() < size_t{PREAMBLE_SIZE}) return "short: " + toHex(doc);
  return "header " + toHex(doc.substr(SETTINGS_SIZE, PAGE_OBJECT_SIZE)) + "\nfooter " +
         toHex(doc.substr(SETTINGS_SIZE + PAGE_OBJECT_SIZE, PAGE_OBJECT_SIZE)) + "\nbody " +
         readableBody(doc.substr(PREAMBLE_SIZE));
}

class RoundTripTest : public RtfTest {};

TEST_F(RoundTripTest, MemoToRtfAndBackGivesTheNormalisedDocument) {
  Generator generator(20261223);
  for (int n = 0; n < 2000; ++n) {
    const Sample sample = generator.document();
    const Conversion there = convertDoc(sample.doc);
    const Conversion backAgain = convertRtf(there.output);
    const std::string& rtf = there.output;
    const std::string console = there.console + backAgain.console;
    const std::string& result = backAgain.output;

    SCOPED_TRACE("document " + std::to_string(n) + "\nRTF: " + rtf);
    EXPECT_FALSE(there.outcome.badContent || there.outcome.writeFailed ||
                 backAgain.outcome.badContent || backAgain.outcome.writeFailed);
    EXPECT_EQ("", console);
    if (result != sample.expected) {
      ADD_FAILURE() << "expected\n" << describe(sample.expected) << "\ngot\n" << describe(result);
      break;
    }
  }
}

// A file as earlier versions wrote it (\pc, bare \chdate and \chtime, a page number followed
// by the space of its expansion) reads back as it always did.
TEST_F(RoundTripTest, FilesOfTheEarlierWriterReadAsBefore) {
  const std::string rtf =
      "{\\rtf1\\pc \\deff0{\\fonttbl{\\f0\\fnil default;}}\r\n\r\n"
      "{\\header Club\tpage \\chpgn  }\r\n{\\footer Printed \\chdate \\chtime }"
      "\\b Caf\\'82\\b0 \r\n\\par Date:\r\n\\tab \\chdate \r\n"
      "\\par \\li300 A. x\\'9c\\'ff\\'e8\r\n\\par \\page \\{\\}\\\\}";
  const Parsed parsed = parseRtf(rtf);
  EXPECT_EQ(RTF_OK, parsed.result);
  EXPECT_EQ("Club\tpage " + FIELDS[GLED_FIELD_PAGE_NUMBER] + " ", parsed.header);
  std::string date = FIELDS[GLED_FIELD_DATE];
  date[FIELD_OFFSET_SUBTYPE] = NUL_PLACEHOLDER;
  EXPECT_EQ("Printed " + date + FIELDS[GLED_FIELD_TIME], parsed.footer);
  EXPECT_EQ("<b>Caf<82></b><CRLF>Date:<09><date><CRLF>A. x<9C><E8><CRLF><page>{}\\",
            readableBody(parsed.body));
}

}  // namespace
