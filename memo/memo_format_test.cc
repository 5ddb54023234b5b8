#include "memo/memo_format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "testing/conversion.h"
#include "testing/test_util.h"

namespace {

// Runs writeMemoPreamble with the two texts (of PAGE_TEXT_SIZE bytes, zero-padded) and returns
// what it wrote.
std::string preamble(const std::string& header, const std::string& footer) {
  uint8_t headerText[PAGE_TEXT_SIZE] = {};
  uint8_t footerText[PAGE_TEXT_SIZE] = {};
  std::memcpy(headerText, header.data(), std::min<size_t>(header.size(), PAGE_TEXT_SIZE));
  std::memcpy(footerText, footer.data(), footer.size());
  std::vector<uint8_t> bytes;
  VectorSink out(bytes);
  EXPECT_TRUE(writeMemoPreamble(out, headerText, footerText));
  return std::string(bytes.begin(), bytes.end());
}

// The header or footer object of a preamble whose text area holds text, zero-padded.
std::string pageObject(uint8_t type, const std::string& text) {
  std::string object = hex("FF 88") + static_cast<char>(type) + hex("00 00");
  object += static_cast<char>(text.size());
  object += '\0';
  object += text;
  object += std::string(PAGE_TEXT_AREA - text.size(), '\0');
  return object + hex("87 FF");
}

const std::string SETTINGS_BYTES =
    hex("FF 32 00"                       // marker, L 50, GLED_SETTINGS
        "45 4B 08 00 59 00 00 00 00 00"  // reserved
        "01"                             // numbering style: legal
        "00"                             // reserved
        "03"                             // outline indent
        "00 00"                          // reserved
        "80 80 80 80 80 80 80 80 80 80 80 80 80 80 80 80"
        "80 80 80 80 80 80 80 80 80 80 80 80 80 80 80"  // reserved, 31 bytes
        "31 FF");                                       // back length, marker

// Reads one object from bytes (which begin after the marker) and tells where the stream stood.
struct ReadResult {
  GledType type;
  int nextByte;  // the byte after the object, or EOF
};
ReadResult readObject(const std::string& bytes) {
  size_t at = 0;
  const GledType type = readGledObjectFrom([&](uint8_t* dest, size_t n) {
    n = std::min(n, bytes.size() - at);
    std::memcpy(dest, bytes.data() + at, n);
    at += n;
    return n;
  });
  return {type, at < bytes.size() ? static_cast<uint8_t>(bytes[at]) : EOF};
}

TEST(MemoFormat, PreambleWithoutTextsIsTemplateAndTwoEmptyPageObjects) {
  ASSERT_EQ(SETTINGS_BYTES.size(), static_cast<size_t>(SETTINGS_SIZE));
  EXPECT_EQ(toHex(SETTINGS_BYTES),
            toHex(std::string(MEMO_SETTINGS_TEMPLATE.begin(), MEMO_SETTINGS_TEMPLATE.end())));
  const std::string bytes = preamble("", "");
  ASSERT_EQ(bytes.size(), static_cast<size_t>(PREAMBLE_SIZE));
  EXPECT_EQ(toHex(bytes), toHex(SETTINGS_BYTES + pageObject(0x01, "") + pageObject(0x02, "")));
  // The empty header in full: FF 88 01 00 00 00 00, 128 zero bytes, 87 FF.
  EXPECT_EQ(toHex(bytes.substr(SETTINGS_SIZE, 7)), "FF 88 01 00 00 00 00");
  EXPECT_EQ(bytes.substr(SETTINGS_SIZE + 7, 128), std::string(128, '\0'));
}

TEST(MemoFormat, PreambleCarriesHeaderAndFooterTexts) {
  const std::string bytes = preamble("abc", "Foot");
  EXPECT_EQ(toHex(bytes.substr(SETTINGS_SIZE, 10)), "FF 88 01 00 00 03 00 61 62 63");
  EXPECT_EQ(bytes.substr(SETTINGS_SIZE + 10, 125), std::string(125, '\0'));
  EXPECT_EQ(toHex(bytes.substr(SETTINGS_SIZE + 135, 2)), "87 FF");
  EXPECT_EQ(toHex(bytes.substr(SETTINGS_SIZE + PAGE_OBJECT_SIZE)), toHex(pageObject(0x02, "Foot")));
}

TEST(MemoFormat, PlaceholderBytesOfTheTextsAreWrittenAsZero) {
  // "Page " and a date field held with NUL_PLACEHOLDER for its sub-type; then a lone 0x05.
  const std::string header = "Page " + hex("FF 07 40 6E 05 07 06 FF") + "x" + hex("05");
  const std::string bytes = preamble(header, hex("05"));
  const std::string written = "Page " + hex("FF 07 40 6E 00 07 06 FF") + "x" + hex("00");
  EXPECT_EQ(toHex(bytes.substr(SETTINGS_SIZE, PAGE_OBJECT_SIZE)), toHex(pageObject(0x01, written)));
  EXPECT_EQ(static_cast<uint8_t>(bytes[SETTINGS_SIZE + 5]), 15);  // the field counts 8 bytes
  EXPECT_EQ(toHex(bytes.substr(SETTINGS_SIZE + PAGE_OBJECT_SIZE)),
            toHex(pageObject(0x02, std::string(1, '\0'))));
}

TEST(MemoFormat, TextWithoutTerminatorStopsAtNinetyNineBytes) {
  const std::string bytes = preamble(std::string(PAGE_TEXT_SIZE, 'h'), "");
  ASSERT_EQ(bytes.size(), static_cast<size_t>(PREAMBLE_SIZE));
  EXPECT_EQ(toHex(bytes.substr(SETTINGS_SIZE, PAGE_OBJECT_SIZE)),
            toHex(pageObject(0x01, std::string(99, 'h'))));
}

TEST(MemoFormat, BodyObjectsHaveTheirFixedBytes) {
  struct Case {
    std::string bytes;
    std::string expected;
  };
  auto str = [](const auto& a) { return std::string(a.begin(), a.end()); };
  const Case cases[] = {
      {str(attributeObject(GLED_BOLD_ON)), "FF 04 21 03 FF"},
      {str(attributeObject(GLED_BOLD_OFF)), "FF 04 20 03 FF"},
      {str(attributeObject(GLED_UNDERLINE_ON)), "FF 04 23 03 FF"},
      {str(attributeObject(GLED_UNDERLINE_OFF)), "FF 04 22 03 FF"},
      {str(fieldObject(GLED_FIELD_DATE)), "FF 07 40 6E 00 07 06 FF"},
      {str(fieldObject(GLED_FIELD_TIME)), "FF 07 40 6E 01 06 06 FF"},
      {str(fieldObject(GLED_FIELD_PAGE_NUMBER)), "FF 07 40 6E 02 04 06 FF"},
      {str(fieldObject(GLED_FIELD_PAGE_BREAK)), "FF 07 40 6E 03 0F 06 FF"},
  };
  for (const Case& c : cases) EXPECT_EQ(toHex(c.bytes), c.expected);
}

TEST(MemoFormat, ReaderTakesTypeAtOffsetTwoAndSkipsLPlusOneBytes) {
  struct Case {
    const char* bytes;  // after the marker, then one byte "n" that follows the object
    GledType type;
    int size;
  };
  const Case cases[] = {
      {"04 21 03 FF 6E", GLED_BOLD_ON, 5},              // well formed
      {"04 23 77 00 6E", GLED_UNDERLINE_ON, 5},         // back length and closing marker wrong
      {"07 40 6E 02 04 00 00 6E", GLED_FIELD, 8},       // field with a broken frame end
      {"02 20 6E", GLED_BOLD_OFF, 3},                   // L 2: the type and nothing else
      {"03 99 FF 6E", static_cast<GledType>(0x99), 4},  // unknown type
      {"05 10 FF FF FF 6E", GLED_OUTLINE, 6},           // marker bytes inside are payload
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    const ReadResult r = readObject(hex(c.bytes));
    EXPECT_EQ(r.type, c.type);
    EXPECT_EQ(r.nextByte, 'n');
    EXPECT_EQ(ObjectBuffer.size, c.size);
    EXPECT_TRUE(ObjectBuffer.hasType);
    EXPECT_FALSE(ObjectBuffer.truncated);
    EXPECT_EQ(ObjectBuffer.bytes[0], GLED_MARKER);
    EXPECT_EQ(ObjectBuffer.bytes[c.size], 0x00);  // the 0x00 after the last byte read
  }
}

TEST(MemoFormat, LengthByteZeroOrOneHasNoTypeAndTakesTwoBytes) {
  for (const char* bytes : {"00 21 6E", "01 21 6E"}) {
    SCOPED_TRACE(bytes);
    const ReadResult r = readObject(hex(bytes));
    EXPECT_FALSE(ObjectBuffer.hasType);
    EXPECT_FALSE(ObjectBuffer.truncated);
    EXPECT_EQ(ObjectBuffer.size, 2);
    EXPECT_EQ(r.nextByte, 0x21);  // the byte after the length is not part of the object
  }
}

TEST(MemoFormat, LongestObjectFillsTheBufferAndNoMore) {
  // L 255: 256 bytes from the marker; the appended 0x00 is the buffer's last byte.
  const std::string bytes = hex("FF 10") + std::string(251, '\x07') + hex("FE FF") + "n";
  const ReadResult r = readObject(bytes);
  EXPECT_EQ(r.type, GLED_OUTLINE);
  EXPECT_EQ(r.nextByte, 'n');
  EXPECT_EQ(ObjectBuffer.size, 256);
  EXPECT_EQ(ObjectBuffer.bytes[255], 0xFF);
  EXPECT_EQ(ObjectBuffer.bytes[256], 0x00);
}

TEST(MemoFormat, EveryPrefixOfAnObjectIsReportedTruncated) {
  // A header object after its marker: L 136, type, reserved, length 3, "abc", padding, 87 FF.
  const std::string whole =
      hex("88 01 00 00 03 00 61 62 63") + std::string(125, '\0') + hex("87 FF");
  ASSERT_EQ(whole.size(), 136u);
  for (size_t n = 0; n < whole.size(); ++n) {
    SCOPED_TRACE(n);
    readObject(hex("88 07") + std::string(134, '\x55'));  // leaves stale bytes behind
    const ReadResult r = readObject(whole.substr(0, n));
    EXPECT_TRUE(ObjectBuffer.truncated);
    EXPECT_EQ(r.nextByte, EOF);
    EXPECT_EQ(ObjectBuffer.size, static_cast<int>(n) + 1);
    EXPECT_EQ(ObjectBuffer.hasType, n >= 2);
    // What the input lacked reads as 0x00, never as the earlier object's bytes.
    for (int i = ObjectBuffer.size; i < GLED_BUFFER_SIZE; ++i) ASSERT_EQ(ObjectBuffer.bytes[i], 0);
  }
  readObject(whole);
  EXPECT_FALSE(ObjectBuffer.truncated);
  EXPECT_EQ(ObjectBuffer.size, PAGE_OBJECT_SIZE);
}

TEST(MemoFormat, ShortObjectLeavesNothingOfTheLastOne) {
  readObject(hex("88 01 00 00 03 00 61 62 63") + std::string(125, 'z') + hex("87 FF"));
  const ReadResult r = readObject(hex("03 01 FF"));  // a header object of three bytes
  EXPECT_EQ(r.type, GLED_HEADER);
  for (int i = 4; i < GLED_BUFFER_SIZE; ++i) ASSERT_EQ(ObjectBuffer.bytes[i], 0) << i;
}

}  // namespace
