/*
 * Checks keyword lookup and what the keyword actions do to the reader's state and output. The
 * lookup test compares findKeyword with a plain scan of KEYWORD_TABLE, over the table's names and
 * many words close to them. The other tests mostly parse short pieces of RTF, then compare either
 * the body, header and footer text or fields of the global Reader. As that state is shared, the
 * property test resets and refills it before each case.
 */
#include "rtf/keywords.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "rtf/rtf_test_util.h"

namespace {

using KeywordsTest = RtfTest;

// The row whose name is word, or -1, compared row by row: what the index must find.
int findKeywordLinear(std::string_view word) {
  for (size_t row = 0; row < KEYWORD_TABLE.size(); ++row) {
    if (KEYWORD_TABLE[row].name == word) return static_cast<int>(row);
  }
  return -1;
}

// Words around the table's names: every prefix, the name with a letter more, with a letter
// changed, in other cases; and all one- and two-byte words.
std::vector<std::string> nearMisses() {
  std::vector<std::string> words;
  for (const KeywordEntry& row : KEYWORD_TABLE) {
    const std::string name(row.name);
    // Stops one short of the full name, and starts at 1, so the empty word is not among these:
    // "pca" gives "p" and "pc".
    for (size_t n = 1; n < name.size(); ++n) words.push_back(name.substr(0, n));
    words.push_back(name + "x");
    words.push_back("x" + name);
    words.push_back(name + name);
    for (size_t i = 0; i < name.size(); ++i) {
      // The last two deltas are -32 and +32. For 'b' the four give 'a', 'c', 'B' and the byte
      // 0x82, so the index also meets bytes outside ASCII.
      for (int delta : {-1, 1, 'A' - 'a', 'a' - 'A'}) {
        std::string w = name;
        w[i] = static_cast<char>(w[i] + delta);
        words.push_back(w);
      }
    }
  }
  // The counter is an int because an 8-bit one could not reach 256 and the loop would not end. The
  // second byte covers only 'A' to 'z', 58 values with the six signs between 'Z' and 'a', which
  // makes 256 * 59 = 15104 words.
  for (int a = 0; a < 256; ++a) {
    words.push_back(std::string(1, static_cast<char>(a)));
    for (int b = 'A'; b <= 'z'; ++b) words.push_back({static_cast<char>(a), static_cast<char>(b)});
  }
  words.push_back(std::string(MAX_WORD_LETTERS, 'b'));
  return words;
}

TEST(KeywordLookup, IndexFindsWhatTheTableScanFinds) {
  for (size_t row = 0; row < KEYWORD_TABLE.size(); ++row) {
    SCOPED_TRACE(std::string(KEYWORD_TABLE[row].name));
    EXPECT_EQ(static_cast<int>(row), findKeyword(KEYWORD_TABLE[row].name));
    // The scan returns the first match, so a second row with the same name fails here: names in
    // the table must be unique.
    EXPECT_EQ(static_cast<int>(row), findKeywordLinear(KEYWORD_TABLE[row].name));
  }
  int known = 0;
  for (const std::string& word : nearMisses()) {
    // Traced in hex because many of these words hold unprintable bytes, 0x00 among them.
    SCOPED_TRACE(toHex(word));
    const int row = findKeywordLinear(word);
    EXPECT_EQ(row, findKeyword(word));
    // Counts the words that are in the table. Without a few of them the loop would only ever
    // compare -1 with -1.
    known += row >= 0;
  }
  EXPECT_GT(known, 0);  // some near misses are names themselves ("pc" from "pca")
  EXPECT_EQ(-1, findKeyword("B"));
  // nearMisses changes one letter at a time, so it makes "Par" from "par" but not "PAR".
  EXPECT_EQ(-1, findKeyword("PAR"));
  EXPECT_EQ(-1, findKeyword(""));
}

TEST_F(KeywordsTest, UnknownWordsAndOtherCasesDoNothing) {
  // \pard and \sectd leave bold on, so x and y share one <b> run until \b0.
  EXPECT_EQ("<b>xy</b>z", bodyOf("\\rtf1\\deff0\\f0\\fs20\\b x\\pard\\sectd y\\b0 z"));
  EXPECT_EQ("xy", bodyOf("\\B x\\PAR y"));
  // The parameter and the space after it belong to the unknown word and vanish with it.
  EXPECT_EQ("x", bodyOf("\\unknown123 x"));
}

// Which field a property word writes, read back from the reader state.
struct PropertyCase {
  const char* rtf;
  std::function<int()> field;
  int expected;
};

TEST_F(KeywordsTest, PropertyWordsStoreTheirValues) {
  auto bold = [] { return Reader.charProps.bold; };
  auto underline = [] { return Reader.charProps.underline; };
  auto breakType = [] { return Reader.sectionProps.breakType; };
  auto numberFormat = [] { return Reader.sectionProps.pageNumberFormat; };
  auto justification = [] { return Reader.paraProps.justification; };
  // Without a parameter a word stores its default, such as 12240 for \paperw. With one it stores
  // the parameter, unless the row forces its value: \pgnstart5 and \facingp0 both give 1.
  const PropertyCase cases[] = {
      {"\\b", bold, 1},
      {"\\b0", bold, 0},
      {"\\b5", bold, 5},
      {"\\b256", bold, 0},  // the low 8 bits
      {"\\ul", underline, 1},
      {"\\ul-1", underline, 0xFF},
      {"\\i", [] { return Reader.charProps.italic; }, 1},
      {"\\i0", [] { return Reader.charProps.italic; }, 0},
      {"\\li360", [] { return Reader.paraProps.leftIndent; }, 360},
      {"\\ri-20", [] { return Reader.paraProps.rightIndent; }, -20},
      {"\\fi-360", [] { return Reader.paraProps.firstIndent; }, -360},
      {"\\li", [] { return Reader.paraProps.leftIndent; }, 0},
      {"\\cols", [] { return Reader.sectionProps.columns; }, 1},
      {"\\cols3", [] { return Reader.sectionProps.columns; }, 3},
      {"\\sbknone", breakType, 0},
      {"\\sbkcol", breakType, 1},
      {"\\sbkeven", breakType, 2},
      {"\\sbkodd9", breakType, 3},
      {"\\sbkpage7", breakType, 4},  // forced rows ignore the parameter
      {"\\pgnx720", [] { return Reader.sectionProps.pageNumberX; }, 720},
      {"\\pgny360", [] { return Reader.sectionProps.pageNumberY; }, 360},
      {"\\pgndec", numberFormat, 0},
      {"\\pgnucrm", numberFormat, 1},
      {"\\pgnlcrm", numberFormat, 2},
      {"\\pgnucltr", numberFormat, 3},
      {"\\pgnlcltr0", numberFormat, 4},
      {"\\qc9", justification, 2},
      {"\\ql", justification, 0},
      {"\\qr", justification, 1},
      {"\\qj", justification, 3},
      {"\\paperw", [] { return Reader.documentProps.paperWidth; }, 12240},
      {"\\paperw11906", [] { return Reader.documentProps.paperWidth; }, 11906},
      {"\\paperh", [] { return Reader.documentProps.paperHeight; }, 15480},
      {"\\margl", [] { return Reader.documentProps.marginLeft; }, 1800},
      {"\\margr1000", [] { return Reader.documentProps.marginRight; }, 1000},
      {"\\margt", [] { return Reader.documentProps.marginTop; }, 1440},
      {"\\margb1000", [] { return Reader.documentProps.marginBottom; }, 1000},
      {"\\pgnstart5", [] { return Reader.documentProps.pageNumberStart; }, 1},
      {"\\facingp0", [] { return Reader.documentProps.facingPages; }, 1},
      {"\\landscape", [] { return Reader.documentProps.landscape; }, 1},
  };
  for (const PropertyCase& c : cases) {
    SCOPED_TRACE(c.rtf);
    // Every field starts from a value no row writes, so that a word writing the wrong field
    // shows as a field that kept it.
    resetReader();
    // With zeroed fields, cases that expect 0, such as \b0 or \sbknone, would pass even if nothing
    // was written. Filling by memset requires these structs to stay trivially copyable.
    std::memset(&Reader.charProps, 0x77, sizeof Reader.charProps);
    std::memset(&Reader.paraProps, 0x77, sizeof Reader.paraProps);
    std::memset(&Reader.sectionProps, 0x77, sizeof Reader.sectionProps);
    std::memset(&Reader.documentProps, 0x77, sizeof Reader.documentProps);
    // The space ends the control word, so the input does not stop in the middle of it.
    const std::string word = std::string(c.rtf) + " ";
    SpanSource in(bytesOf(word));
    const RtfResult result = parseRtfStream(in);
    EXPECT_EQ(RTF_OK, result);
    EXPECT_EQ(c.expected, c.field());
  }
}

TEST_F(KeywordsTest, PropertiesDoNotChangeInSkippedGroups) {
  parseRtf("{\\fonttbl \\li720\\b}");
  EXPECT_EQ(0, Reader.paraProps.leftIndent);
  // The \b inside the skipped group must not reach the x after it, which would otherwise show as
  // <b>x.
  EXPECT_EQ("x", bodyOf(inDocument("{\\fonttbl\\b}x")));
}

TEST_F(KeywordsTest, Destinations) {
  struct Case {
    std::string rtf;
    std::string body;
    std::string header;
    std::string footer;
  };
  // After \*, an unknown word skips the rest of its group, whereas without the star the word alone
  // is ignored and its text stays.
  const Case cases[] = {
      {"{\\*\\xyz text}b", "b", "", ""},
      {"{\\*\\header text}b", "b", "text", ""},
      {"{\\*abc\\xyz def}g", "abcg", "", ""},  // text does not clear the star
      {"{\\*\\b x}", "<b>x", "", ""},          // a known word clears the star
      {"{\\fonttbl{\\f0\\fnil default;}}b", "b", "", ""},
      {"{\\header {\\fonttbl x} y}", "", " y", ""},
      {"{\\fonttbl {\\header x}}", "", "", ""},  // a destination word cannot leave a skip
      {"{\\footer a{\\header b}c}", "", "b", "ac"},
      {"\\header abc", "", "abc", ""},      // outside a group: to the end
      {"{\\header \\b x}y", "y", "x", ""},  // no attributes in page texts
      {"{\\stylesheet{\\s1 Heading;}}{\\info{\\title t}{\\author a}}x", "x", "", ""},
      {"{\\colortbl;\\red0\\green0\\blue0;}{\\*\\generator w;}x", "x", "", ""},
      {"{\\pict\\wmetafile8 0123456789abcdef}x", "x", "", ""},
      {"{\\ftnsep f}{\\comment c}{\\headerl l}{\\footerr r}x", "x", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rtf);
    // All three texts come from one parse, so text sent to the wrong place shows up twice: missing
    // from one and extra in another.
    const Parsed parsed = parseRtf(inDocument(c.rtf));
    EXPECT_EQ(c.body, readableBody(parsed.body));
    EXPECT_EQ(c.header, parsed.header);
    EXPECT_EQ(c.footer, parsed.footer);
  }
}

TEST_F(KeywordsTest, CharacterWords) {
  // Both typographic quote words give the plain '"', and \tab gives the byte 09.
  EXPECT_EQ("\"q\"<09>{}\\<CRLF>", bodyOf("\\ldblquote q\\rdblquote\\tab\\{\\}\\\\\\par"));
  EXPECT_EQ("<date><time><pgn><page>", bodyOf("\\chdate\\chtime\\chpgn\\page"));
  // Emitted whatever the destination: dropped in a skipped group.
  EXPECT_EQ("", bodyOf("{\\info \\par\\chdate\\{}"));
}

TEST_F(KeywordsTest, StarIsClearedByTheNextWordOfAnyKind) {
  // \par uses up the star, so \xyz is merely an unknown word and y is kept.
  EXPECT_EQ("<CRLF>yx", bodyOf(inDocument("{\\*\\par\\xyz y}x")));
  // \'79 is the character 0x79, 'y'. Written as a hex escape it clears the star, unlike the plain
  // text in the {\*abc\xyz def} case above.
  EXPECT_EQ("yzx", bodyOf(inDocument("{\\*\\'79\\xyz z}x")));
}

TEST_F(KeywordsTest, CharacterSetActionSetsTheCharset) {
  // Calls the action directly, with no RTF parsed, and then reads the charset it left in Reader.
  EXPECT_EQ(RTF_OK, applySpecial(SPECIAL_PC));
  EXPECT_EQ(CHARSET_PC, Reader.charset);
}

}  // namespace
