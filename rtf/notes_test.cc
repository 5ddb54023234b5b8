// Footnotes and endnotes, and the list numbers of {\*\pn ...}: each case an RTF document and the
// body as readableBody shows it.
#include "rtf/notes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rtf/rtf_test_util.h"

namespace {

struct Case {
  std::string rtf;
  std::string body;
};

class NotesTest : public RtfTest {
 protected:
  void expectBodies(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.rtf);
      EXPECT_EQ(c.body, bodyOf(inDocument(c.rtf)));
    }
  }
};

TEST_F(NotesTest, NotesAreNumberedAndFollowTheBody) {
  expectBodies({
      // Word's form: the mark in the body, the note's own mark in its text.
      {"Body{\\super\\chftn}{\\footnote\\pard{\\super\\chftn} First note.}\\par",
       "Body1<CRLF><CRLF>1 First note.<CRLF>"},
      // Footnotes 1 2 3, endnotes i ii iii, each in their order; footnotes first. A note that
      // follows no \chftn keeps the mark written in the RTF, and has no number.
      {"One{\\chftn}{\\footnote\\pard{\\chftn} First.\\par Its second paragraph.}"
       " two{\\chftn}{\\footnote\\ftnalt\\pard{\\chftn} An endnote.}"
       " three{\\super *}{\\footnote\\pard{\\super *} Own mark.}"
       " four\\chftn{\\footnote \\ftnalt \\chftn Endnote two.}"
       " five\\chftn{\\footnote\\chftn Second.}\\par Last.",
       "One1 twoi three* fourii five2<CRLF>Last.<CRLF><CRLF>1 First.<CRLF>Its second "
       "paragraph.<CRLF>* Own mark.<CRLF>2 Second.<CRLF>i An endnote.<CRLF>ii Endnote two.<CRLF>"},
      // Endnotes count on in Roman numerals.
      {"\\chftn{\\footnote\\ftnalt a}\\chftn{\\footnote\\ftnalt b}\\chftn{\\footnote\\ftnalt c}"
       "\\chftn{\\footnote\\ftnalt d}",
       "iiiiiiiv<CRLF><CRLF>i a<CRLF>ii b<CRLF>iii c<CRLF>iv d<CRLF>"},
      // White space and paragraph ends before the note's text are left out; a paragraph end
      // at its end is not doubled; fields stay, bold and underline do not.
      {"x\\chftn{\\footnote \\chftn\\par  \\tab a\\par b\\par}", "x1<CRLF><CRLF>1 a<CRLF>b<CRLF>"},
      {"{\\b x\\chftn{\\footnote\\chftn {\\b n} \\ul\\chpgn}}",
       "<b>x1</b><CRLF><CRLF>1 n <pgn><CRLF>"},
      // \ftnalt before the note's first character; the number with the anchor's bold.
      {"{\\b x\\chftn{\\footnote\\pard\\plain\\ftnalt\\chftn e}}y",
       "<b>xi</b>y<CRLF><CRLF>i e<CRLF>"},
      // An empty body is one empty paragraph too. An empty note still has its number.
      {"{\\footnote n}", "<CRLF><CRLF>n<CRLF>"},
      {"x\\chftn{\\footnote}", "x1<CRLF><CRLF>1 <CRLF>"},
      // A mark without a note is nothing; a note inside a note, or in a page text, is skipped.
      {"a\\chftn b", "ab"},
      {"a\\chftn{\\footnote\\chftn n{\\footnote m}o}", "a1<CRLF><CRLF>1 no<CRLF>"},
      {"{\\header H{\\footnote n}}x", "x"},
      // In a table cell: the cell's text goes on after the note.
      {"A\\chftn{\\footnote\\chftn n}\\cell B\\cell\\row", "A1<09>B<CRLF><CRLF>1 n<CRLF>"},
  });
}

// A note that the input leaves open (a parse error) is one all the same.
TEST_F(NotesTest, NoteLeftOpenByTheInput) {
  const Parsed parsed = parseRtf("{x\\chftn{\\footnote\\chftn n");
  EXPECT_EQ(RTF_ERR_UNCLOSED_GROUP, parsed.result);
  EXPECT_EQ("x1<CRLF><CRLF>1 n<CRLF>", readableBody(parsed.body));
  EXPECT_EQ("x1<CRLF><CRLF>1 <CRLF>", readableBody(parseRtf("{x\\chftn{\\footnote").body));
  // A note whose own group skips the rest of its text: its group's brace is no note's end, and
  // the next note begins after it all the same.
  expectBodies({
      {"x\\chftn{\\footnote a\\pict b} y\\chftn{\\footnote c} z",
       "x1 y2 z<CRLF><CRLF>1 a<CRLF>2 c<CRLF>"},
      {"x{\\footnote a\\fonttbl b}y{\\footnote\\ftnalt c}{\\footnote d\\pict}z",
       "xyz<CRLF><CRLF>a<CRLF>d<CRLF>c<CRLF>"},
  });
}

// The notes' texts are kept in a store of bounded size: a note that does not fit is cut, and
// the notes after it are left out, while the body keeps every number.
TEST_F(NotesTest, NoteTextsAreBounded) {
  const std::string big(NOTE_STORE_SIZE + 1000, 'n');
  const Parsed parsed =
      parseRtf("{a\\chftn{\\footnote\\chftn " + big + "}b\\chftn{\\footnote\\chftn y}}");
  EXPECT_EQ(RTF_OK, parsed.result);
  const std::string head = "a1b2\r\n\r\n1 ";
  ASSERT_EQ(head, parsed.body.substr(0, head.size()));
  EXPECT_LT(parsed.body.size(), head.size() + NOTE_STORE_SIZE);
  EXPECT_GT(parsed.body.size(), head.size() + NOTE_STORE_SIZE - 100);
  EXPECT_EQ(std::string::npos, parsed.body.find('y'));
}

TEST_F(NotesTest, ParagraphNumbers) {
  const std::string dec = "{\\*\\pn\\pnlvlbody\\pndec{\\pntxta .}}";
  expectBodies({
      // Counted along the paragraphs of a level, from \pnstart (default 1).
      {dec + "One\\par" + dec + "Two\\par Plain\\par" + dec + "Three\\par",
       "1.<09>One<CRLF>2.<09>Two<CRLF>Plain<CRLF>3.<09>Three<CRLF>"},
      {"{\\*\\pn\\pnlvlbody\\pndec\\pnstart5{\\pntxtb (}{\\pntxta )}}a\\par"
       "{\\pn\\pnlvlbody\\pndec{\\pntxtb (}{\\pntxta )}}b\\par",
       "(5)<09>a<CRLF>(6)<09>b<CRLF>"},
      // The kinds; another kind or a \pnstart starts the count again.
      {"{\\*\\pn\\pnucltr}a\\par{\\*\\pn\\pnucltr}b\\par{\\*\\pn\\pnlcltr\\pnstart27}c\\par"
       "{\\*\\pn\\pnucrm\\pnstart4}d\\par{\\*\\pn\\pnucrm}e\\par{\\*\\pn\\pnlcrm\\pnstart9}f\\par"
       "{\\*\\pn\\pnlcrm\\pnstart1}g\\par{\\*\\pn\\pndec}h\\par",
       "A<09>a<CRLF>B<09>b<CRLF>aa<09>c<CRLF>IV<09>d<CRLF>V<09>e<CRLF>ix<09>f<CRLF>i<09>g<CRLF>"
       "1<09>h<CRLF>"},
      // Each level counts its own paragraphs; bullets and continuations are not counted.
      {"{\\*\\pn\\pnlvl1\\pndec}a\\par{\\*\\pn\\pnlvl2\\pnlcltr}b\\par"
       "{\\*\\pn\\pnlvlblt{\\pntxtb \\'b7}}c\\par{\\*\\pn\\pnlvlcont}d\\par"
       "{\\*\\pn\\pnlvl1\\pndec}e\\par",
       "1<09>a<CRLF>a<09>b<CRLF><FA><09>c<CRLF>d<CRLF>2<09>e<CRLF>"},
      // A paragraph with a \pntext of its own keeps it (the count goes on all the same); the
      // next paragraph has none.
      {"{\\pntext 7.\\tab}" + dec + "x\\par" + dec + "y\\par", "7.<09>x<CRLF>2.<09>y<CRLF>"},
      // Word 97 and later write a \listtext label and a \pn group beside it for older readers:
      // the label stands once.
      {"{\\listtext 1.\\tab}{\\*\\pn \\pnlvlbody\\ilvl0\\ls1\\pnrnot0\\pndec }\\ls1 x\\par"
       "{\\listtext 2.\\tab}{\\*\\pn \\pnlvlbody\\ilvl0\\ls1\\pnrnot0\\pndec }\\ls1 y\\par",
       "1.<09>x<CRLF>2.<09>y<CRLF>"},
      // A cell and a row end their paragraph, and with it its own label.
      {"\\trowd{\\pntext 1.\\tab}" + dec + "a\\cell" + dec + "b\\cell\\row{\\pntext 9.\\tab}" +
           dec + "c\\cell\\row" + dec + "d\\par",
       "1.<09>a<09>2.<09>b<CRLF>9.<09>c<CRLF>4.<09>d<CRLF>"},
      // Section-level definitions are no paragraph's number.
      {"{\\*\\pnseclvl1\\pnucrm\\pnstart1{\\pntxta .}}" + dec + "x\\par", "1.<09>x<CRLF>"},
      // The texts of a number outside a \pn group are skipped.
      {"{\\pntxta .}x", "x"},
  });
  const Parsed page = parseRtf(inDocument("{\\header " + dec + "H}"));
  EXPECT_EQ("1.\tH", page.header);
}

}  // namespace
