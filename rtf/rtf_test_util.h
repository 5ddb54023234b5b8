// Helpers for the tests of the RTF reader and the RTF to Memo converter: a run of the reader
// over a string, and the body as one readable string.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/problems.h"
#include "memo/memo_format.h"
#include "rtf/reader.h"
#include "rtf/rtf_to_doc.h"
#include "testing/conversion.h"
#include "testing/test_util.h"

struct Parsed {
  RtfResult result;
  std::string body;    // the body bytes as the staging file holds them
  std::string header;  // the captures
  std::string footer;
  std::string console;  // the parse error's line, as batch mode writes it
};

// Runs the reader over rtf from a fresh state, as a conversion does, on the scan path in use.
inline Parsed parseRtfOnce(const std::string& rtf) {
  SpanSource in(bytesOf(rtf));
  std::vector<uint8_t> bytes;
  VectorSink body(bytes);
  resetCharacterSink(&body);
  const RtfResult result = parseRtf(in);
  const bool flushed = flushBody();
  Parsed parsed{result, "", "", "", ""};
  if (result != RTF_OK)
    parsed.console = problemConsoleText(Problem{PROBLEM_PARSE_ERROR, result, 0});
  EXPECT_TRUE(flushed);
  parsed.body.assign(bytes.begin(), bytes.end());
  parsed.header.assign(reinterpret_cast<const char*>(HeaderCapture.text), HeaderCapture.length);
  parsed.footer.assign(reinterpret_cast<const char*>(FooterCapture.text), FooterCapture.length);
  return parsed;
}

// The same on both scan paths, which must read the same (the reader is left as the vector
// path's run leaves it).
inline Parsed parseRtf(const std::string& rtf) {
  const Parsed scalar = onScanPath(SCAN_SCALAR, [&] { return parseRtfOnce(rtf); });
  const Parsed parsed = onScanPath(SCAN_VECTOR, [&] { return parseRtfOnce(rtf); });
  EXPECT_EQ(scalar.result, parsed.result);
  EXPECT_TRUE(scalar.body == parsed.body && scalar.header == parsed.header &&
              scalar.footer == parsed.footer && scalar.console == parsed.console)
      << "the scan paths read differently: " << rtf.substr(0, 200);
  return parsed;
}

// The body as one readable string: objects as <b> </b> <u> </u> <date> <time> <pgn> <page>,
// CR LF as <CRLF>, printable ASCII as it is (but '<' as <3C>), every other byte as <XX>.
inline std::string readableBody(const std::string& bytes) {
  struct Token {
    std::string bytes;
    const char* text;
  };
  const Token tokens[] = {
      {hex("FF 04 21 03 FF"), "<b>"},
      {hex("FF 04 20 03 FF"), "</b>"},
      {hex("FF 04 23 03 FF"), "<u>"},
      {hex("FF 04 22 03 FF"), "</u>"},
      {hex("FF 07 40 6E 00 07 06 FF"), "<date>"},
      {hex("FF 07 40 6E 01 06 06 FF"), "<time>"},
      {hex("FF 07 40 6E 02 04 06 FF"), "<pgn>"},
      {hex("FF 07 40 6E 03 0F 06 FF"), "<page>"},
      {hex("0D 0A"), "<CRLF>"},
  };
  std::string out;
  size_t i = 0;
  while (i < bytes.size()) {
    bool matched = false;
    for (const Token& t : tokens) {
      if (bytes.compare(i, t.bytes.size(), t.bytes) == 0) {
        out += t.text;
        i += t.bytes.size();
        matched = true;
        break;
      }
    }
    if (matched) continue;
    const auto c = static_cast<unsigned char>(bytes[i++]);
    if (c >= 0x20 && c < 0x7F && c != '<') {
      out.push_back(static_cast<char>(c));
    } else {
      char pair[8];
      std::snprintf(pair, sizeof pair, "<%02X>", c);
      out += pair;
    }
  }
  return out;
}

// The readable body of rtf; fails the test when the parse did not end with RTF_OK.
inline std::string bodyOf(const std::string& rtf) {
  const Parsed parsed = parseRtf(rtf);
  EXPECT_EQ(RTF_OK, parsed.result) << rtf;
  return readableBody(parsed.body);
}

// rtf as the text of a document: in the group that the first brace of a file opens, so that
// what stands after a group of rtf is read too.
inline std::string inDocument(const std::string& rtf) { return "{" + rtf + "}"; }

// Each case starts from the reader's initial state.
class RtfTest : public testing::Test {
 protected:
  void SetUp() override { resetReader(); }
};
