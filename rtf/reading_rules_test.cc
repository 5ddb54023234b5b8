// RTF as today's word processors write it, read into the Memo body: character sets, Unicode
// characters with their fallbacks, symbol words, \plain and hidden text, tables, fields, and
// page texts. Each case is an RTF fragment and the body as readableBody shows it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rtf/code_pages.h"
#include "rtf/rtf_test_util.h"

namespace {

struct Case {
  std::string rtf;
  std::string body;
};

class ReadingRulesTest : public RtfTest {
 protected:
  void expectBodies(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
      SCOPED_TRACE(toHex(c.rtf));
      EXPECT_EQ(c.body, bodyOf(inDocument(c.rtf)));
    }
  }
};

TEST_F(ReadingRulesTest, CharacterSets) {
  expectBodies({
      // Windows-1252, also when the file names no set: letters, quotes, dashes, the euro.
      {"\\ansi\\'93good morning\\'94 it\\'92s", "\"good morning\" it's"},
      {"\\'93x\\'94", "\"x\""},
      {"\\ansi\\'80 \\'85 \\'95 \\'96\\'97 \\'99", "EUR ... <FA> -- (TM)"},
      {"\\ansi\\'d7\\'f7\\'de\\'fe\\'83\\'f8\\'d8", "<9E><F6><E8><E7><9F><9B><9D>"},
      {"\\ansi\\'8c\\'9c\\'8a\\'9a\\'8e\\'9e\\'9f\\'86\\'8b\\'9b\\'88\\'98", "OEoeSsZzY+<3C>>^~"},
      {"\\ansi 10\\'a0km", "10 km"},                             // the no-break space is a space
      {"\\ansi\\'81\\'8d\\'8f\\'90\\'9d\\'87\\'89", "???????"},  // no letter, or none in 850
      // Plain 8-bit bytes are read in the same set; \bin data is not.
      {"\\ansicpg1252 \x93x\x94\xE9", "\"x\"<82>"},
      {"\\ansi\\bin3 \xE9\x93\xA0", "<E9><93><A0>"},
      // Code page 850 and \pc keep their bytes; 437 is translated.
      {"\\pca\\'e9\\'9b\xE8", "<E9><9B><E8>"},
      {"\\ansicpg850\\'e9\xD5", "<E9><D5>"},
      {"\\pc\\'9b\\'e1", "<9B><E1>"},
      {"\\ansicpg437\\'9b\\'e1\\'82\\'e9", "<BD><E1><82>TH"},  // cent, sharp s, e acute, Theta
      // Mac Roman.
      {"\\mac\\'8e\\'d2Mac\\'d3\\'a5\\'e9", "<82>\"Mac\"<FA><D4>"},
      {"\\ansicpg10000 caf\x8e", "caf<82>"},
      // Central European and Cyrillic: the letters 850 has, the others as Latin letters.
      {"\\ansicpg1251\\'e9x\xE9", "jxj"},
      {"\\ansicpg1250 a\\'e9", "a<82>"},
      // A code page whose letters the document cannot hold: one '?' a character.
      {"\\ansi\\ansicpg932\\'82\\'a0\\'41", "?A"},  // a double-byte character, then A
      // The last word wins.
      {"\\pca\\ansicpg1252\\'e9", "<82>"},
      {"\\ansicpg1252\\pca\\'e9", "<E9>"},
  });
}

// Fonts of a Japanese Windows document: f0 Japanese, f1 Western (ANSI).
const std::string JAPANESE =
    "\\ansi\\ansicpg932{\\fonttbl{\\f0\\fcharset128 M;}{\\f1\\fcharset0 T;}}";

// Shift JIS (932), GB2312 (936), Hangul (949) and Big5 (950): a lead byte and the byte after it
// are one character, one '?', also where the second byte is a letter ("\x83t" is one character).
TEST_F(ReadingRulesTest, DoubleByteCharacterSets) {
  expectBodies({
      // Escapes, plain bytes, and the two mixed, in the same text.
      {"\\ansicpg932\\'83\\'74\\'83\\'40\\'83\\'43\\'83\\'8b.", "????."},
      {"\\ansicpg932 \x83t\x83@\x83"
       "C.",
       "???."},
      {"\\ansicpg932\\'83t\x83\\'40.", "??."},
      {"\\ansicpg932\\'83\\'83\\'83t", "??"},  // a lead byte as the second byte
      // Shift JIS: leads 0x81-0x9F and 0xE0-0xFC; half-width katakana and the rest single.
      {"\\ansicpg932\\'81A\\'9fB\\'e0C\\'fcD", "????"},
      {"\\ansicpg932\\'b1\\'dfA\\'80B\\'a0C\\'fdD", "??A?B?C?D"},
      // The other three: leads 0x81-0xFE.
      {"\\ansicpg936\\'d6\\'d0\\'ce\\'c4A", "??A"},
      {"\\ansicpg949\\'b1\\'dbA\\'feB", "?A?"},
      {"\\ansicpg950 \xA4\xA4\xA4@x\\'80x", "??x?x"},
      // A byte that cannot follow a lead byte is read as itself.
      {"\\ansicpg932\\'83 t\\'831\\'83\\'0a", "? t?1?<0A>"},
      // A character ends at a brace and at a control other than \', not at a line end.
      {"\\ansicpg932{\\'83}t\\'83{t}", "?t?t"},
      {"\\ansicpg932\\'83\\tab t\\'83\\par t\\'83\\bin1 t", "?<09>t?<CRLF>t?t"},
      {"\\ansicpg932\\'83\nt\\'83\r\n\\'74x", "??x"},
      // Fonts of the double-byte sets; the Western font of the same file is single-byte.
      {JAPANESE + "\\'83t\\f1\\'83t", "?<9F>t"},
      {"\\ansi{\\fonttbl{\\f0\\fcharset129 K;}{\\f1\\fcharset134 G;}{\\f2\\fcharset136 B;}}"
       "\\f0\\'b1\\'db\\f1\\'d6\\'d0\\f2\\'a4\\'40\\'a4",
       "????"},
      {"\\ansicpg932{\\fonttbl{\\f0\\fcharset238 E;}{\\f1\\fcharset130 J;}}\\f0\\'83t\\f1\\'83t",
       "?t?t"},
      // Word's \uN with the character's two bytes as fallback: placed, the fallback is
      // skipped whole; unplaced, the fallback is the '?' of its character.
      {JAPANESE + "\\uc2\\u8220\\'81\\'67x\\u12501\\'83\\'74x\\u12501\\'83\\'74\\u8221\\'81\\'68",
       "\"x?x?\""},
      // \pc and \pca keep their bytes, Japanese font or not.
      {"\\pc\\'83\\'74\x83t", "<83>t<83>t"},
      {"\\pca{\\fonttbl{\\f0\\fcharset128 M;}}\\f0\\'83t", "<83>t"},
  });
  // A lead byte at the end of an input block, its second byte at the start of the next.
  const std::string prologue = "\\ansicpg932 ";
  const std::string text(RTF_INPUT_BLOCK_SIZE - prologue.size() - 1, 'a');
  EXPECT_EQ(text + "?.", bodyOf(prologue + text + "\x83t."));
  const Parsed page =
      parseRtf(inDocument(JAPANESE + "{\\header\\'83t\\f1 \\'e9}{\\footer \x83@x}"));
  EXPECT_EQ("?\x82", page.header);
  EXPECT_EQ("?x", page.footer);
}

TEST_F(ReadingRulesTest, FontCharacterSets) {
  expectBodies({
      // The current font's set decides, for \' escapes and plain 8-bit bytes alike.
      {JAPANESE + "\\f1 Mis\\'e9rables caf\xE9", "Mis<82>rables caf<82>"},
      {JAPANESE + "\\f1\\'e9\\f0\\'e9\\f1\\'e9", "<82>?<82>"},
      {"\\ansi{\\fonttbl{\\f0\\fcharset128 M;}}\\f0\\'e9\\'93\\'e9", "??"},
      {"\\ansi{\\fonttbl{\\f0\\fcharset238 M;}{\\f1\\fcharset204 M;}}\\f0\\'b3\\f1\\'e9", "lj"},
      // A group restores the font; \plain goes back to the default font.
      {JAPANESE + "{\\f1\\'e9}\\'e9", "<82>?"},
      {JAPANESE + "\\f1\\'e9\\plain\\'e9", "<82>?"},
      {"\\deff1" + JAPANESE + "\\'e9\\f0\\'e9\\plain\\'e9", "<82>?<82>"},
      // Without a current font, a font table or a declared set: the document's set.
      {JAPANESE + "\\'e9", "?"},
      {"\\ansicpg932\\f1\\'e9", "?"},
      {"\\ansi\\f1\\'e9", "<82>"},
      {"\\ansicpg932{\\fonttbl{\\f1 T;}}\\f1\\'e9", "?"},
      {"\\ansicpg932{\\fonttbl{\\fcharset0\\f1 T;}}\\f1\\'e9", "?"},  // set before the font
      {"\\ansicpg932{\\fonttbl{\\f1\\fcharset3 T;}}\\f1\\'e9", "?"},  // no such set
      // The default set and Symbol take the document's set (Symbol reads by its own
      // encoding, whose bullet is the middle dot).
      {"\\ansicpg932{\\fonttbl{\\f1\\fcharset1 T;}}\\f1\\'e9", "?"},
      {"\\ansi{\\fonttbl{\\f3\\fcharset2 Symbol;}}\\f3\\'b7", "<FA>"},
      // Mac Roman and OEM fonts.
      {"\\ansi{\\fonttbl{\\f2\\fcharset77 M;}{\\f3\\fcharset255 O;}}\\f2\\'8e\\f3\\'82",
       "<82><82>"},
      {"\\mac{\\fonttbl{\\f2\\fcharset0 W;}}\\f2\\'e9", "<82>"},
      // Fonts listed without groups of their own; large font numbers, and ones beyond the table.
      {"\\ansicpg932{\\fonttbl\\f0\\fcharset128 M;\\f1\\fcharset0 T;}\\f1\\'e9\\f0\\'e9", "<82>?"},
      {"\\ansicpg932{\\fonttbl{\\f31506\\fcharset0 T;}}\\f31506\\'e9", "<82>"},
      {"\\ansi{\\fonttbl{\\f40000\\fcharset128 M;}{\\f7232\\fcharset128 M;}}\\f40000\\'e9", "<82>"},
      {"\\ansi{\\fonttbl{\\f0\\fcharset128 M;}}\\f0\\f-1\\'e9\\f0\\f\\'e9", "<82>?"},
      // Only the font table declares: not \fcharset elsewhere, nor a font table in a skipped
      // group; and the table's \fN does not choose the current font.
      {JAPANESE + "\\f0\\fcharset0\\'e9", "?"},
      {"\\ansicpg932{\\stylesheet{\\f1\\fcharset0 T;}}\\f1\\'e9", "?"},
      {"\\ansicpg932{\\*\\x{\\fonttbl{\\f1\\fcharset0 T;}}}\\f1\\'e9", "?"},
      {"\\ansicpg932\\deff0{\\fonttbl{\\f0\\fcharset128 M;}{\\f1\\fcharset0 T;}}\\'e9", "?"},
      // Unicode characters and \bin data do not depend on the font; bold does not either.
      {"\\ansi{\\fonttbl{\\f0\\fcharset128 M;}}\\f0\\u233?\\bin1 \xE9", "<82><E9>"},
      {JAPANESE + "\\b x{\\f1 y}\\f0 z\\b0 w", "<b>xyz</b>w"},
      // \pc and \pca keep their bytes whatever the font says.
      {"\\pca{\\fonttbl{\\f0\\fcharset0 T;}{\\f1\\fcharset128 M;}}\\f0\\'e9\\f1\\'9b\xE8",
       "<E9><9B><E8>"},
      {"\\pc\\deff0{\\fonttbl{\\f0\\fcharset77 M;}}\\'e9", "<E9>"},
  });
  const Parsed page = parseRtf(inDocument(JAPANESE + "{\\header\\f1 caf\\'e9}{\\footer caf\\'e9}"));
  EXPECT_EQ("caf\x82", page.header);
  EXPECT_EQ("caf?", page.footer);
}

TEST_F(ReadingRulesTest, UnicodeCharactersAndTheirFallback) {
  expectBodies({
      {"caf\\u233?", "caf<82>"},
      {"caf\\u233 e!", "caf<82>!"},  // the space ends the word; the e is the fallback
      {"\\u8220\\'93x\\u8221\\'94", "\"x\""},
      {"\\u8364?\\u8230?\\u8482?\\u8226?", "EUR...(TM)<FA>"},
      {"\\u215?\\u247?\\u222?\\u254?\\u402?", "<9E><F6><E8><E7><9F>"},
      {"\\u160?\\u8201?\\u8239?|\\u8203?\\u65279?|", "   ||"},
      {"\\u-257?x", "x"},            // -257 is U+FEFF, a zero-width character
      {"\\u-1?x", "?x"},             // U+FFFF has no place: its fallback stays
      {"\\u65 B", "A"},              // below U+0080 the character itself
      {"\\uc2\\u233 abc", "<82>c"},  // two items skipped
      {"\\uc2\\u233\\'e9\\'e9x", "<82>x"},
      {"\\uc2\\u233\\'e9\\b x", "<82>x"},  // a control word is one item: no bold
      {"\\uc1\\u233\\bin2 ..x", "<82>x"},  // \bin with its data is one item
      {"{\\uc2}\\u233 ab", "<82>b"},       // the group restores \uc
      {"{\\uc2 \\u233}ab", "<82>ab"},      // a brace ends the skipping
      {"\\uc2\\u233 a{b}c", "<82>bc"},
      {"\\uc0\\u233 x", "<82>x"},
      {"\\uc0\\u29305\\u27530 x", "??x"},  // no place and no fallback: '?'
      {"\\uc1\\u29305 Zx", "Zx"},          // no place: the file's fallback is the text
      {"\\ansicpg932\\uc2\\u29305\\'93\\'c1x", "?x"},
      {"\\u x", "x"},                  // no number: no character
      {"{\\fonttbl\\u233 ab}c", "c"},  // nothing in a skipped group
  });
}

// Fonts of the code pages: f1 Central European, f2 Cyrillic, f3 Greek, f4 Turkish, f5 Baltic,
// f6 Hebrew, f7 Vietnamese, f8 Thai, f9 Arabic.
const std::string CODE_PAGE_FONTS =
    "{\\fonttbl{\\f1\\fcharset238 A;}{\\f2\\fcharset204 B;}{\\f3\\fcharset161 C;}"
    "{\\f4\\fcharset162 D;}{\\f5\\fcharset186 E;}{\\f6\\fcharset177 F;}{\\f7\\fcharset163 G;}"
    "{\\f8\\fcharset222 H;}{\\f9\\fcharset178 I;}}";

TEST_F(ReadingRulesTest, CodePagesOfFilesAndFonts) {
  expectBodies({
      // Central European as the file's set and as a font's: the letters 850 has stay, the
      // others are their Latin letters ("Článek týdne").
      {"\\ansicpg1250 \\'c8l\\'e1nek t\\'fddne", "Cl<A0>nek t<EC>dne"},
      {CODE_PAGE_FONTS + "\\f1\\'c8l\\'e1nek t\\'fddne \\'b3\\'f3d\\'9f",
       "Cl<A0>nek t<EC>dne l<A2>dz"},
      // Cyrillic ("Гулько", "У Х В А Л А"), Greek, Turkish, Baltic.
      {"\\ansicpg1251\\'c3\\'f3\\'eb\\'fc\\'ea\\'ee", "Gul'ko"},
      {CODE_PAGE_FONTS + "\\f2\\'d3 \\'d5 \\'c2 \\'c0 \\'cb \\'c0 \\'c6", "U H V A L A Z"},
      {CODE_PAGE_FONTS + "\\f3\\'e1\\'e2\\'e3 \\'d9", "abg O"},
      {CODE_PAGE_FONTS + "\\f4\\'fe\\'f0\\'dd\\'fd\\'e7", "sgI<D5><87>"},
      {CODE_PAGE_FONTS + "\\f5\\'e0\\'e8\\'fe", "acz"},
      // Hebrew, Thai and Arabic letters have no place; Vietnamese's combining tone marks are
      // left out; Thai's quotes and dashes are Windows'.
      {CODE_PAGE_FONTS + "\\f6\\'e0\\'e1 \\f9\\'c7 \\f8\\'a1\\'85\\'96", "?? ? ?...-"},
      {CODE_PAGE_FONTS + "\\f7\\'c3e\\'ec", "Ae"},
      // The Mac's sets, by number and as fonts; 85-89 are single-byte sets, so the A after
      // \'e0 is a letter of the text.
      {"\\ansicpg10006\\'c1\\'e0", "Ny"},
      {"\\ansicpg10007\\'80 \\ansicpg10029\\'89 \\ansicpg10079\\'a0 \\ansicpg10081\\'da",
       "A C <ED> G"},
      {"{\\fonttbl{\\f1\\fcharset85 G;}{\\f2\\fcharset86 T;}{\\f3\\fcharset88 C;}"
       "{\\f4\\fcharset89 R;}}\\f1\\'e0A\\f2\\'daA\\f3\\'89A\\f4\\'80A",
       "yAGACAAA"},
      // Mac Hebrew, Arabic and Thai: a '?' a character; the Mac's double-byte sets.
      {"{\\fonttbl{\\f1\\fcharset83 H;}{\\f2\\fcharset84 A;}{\\f3\\fcharset87 T;}}"
       "\\f1\\'e0A\\f2\\'e0A\\f3\\'e0A",
       "?A?A?A"},
      {"{\\fonttbl{\\f1\\fcharset78 J;}{\\f2\\fcharset79 K;}{\\f3\\fcharset80 S;}"
       "{\\f4\\fcharset81 T;}{\\f5\\fcharset82 J;}}"
       "\\f1\\'82\\'a0A\\f2\\'b1\\'dbA\\f3\\'d6\\'d0A\\f4\\'a4\\'40A\\f5\\'b1\\'dbA",
       "?A?A?A?A?A"},
      // DOS: 852, 860, 863, 865, 866.
      {"\\ansicpg852\\'ac \\ansicpg860\\'84 \\ansicpg863\\'84 \\ansicpg865\\'9b \\ansicpg866\\'80",
       "C <C6> <B6> <9B> A"},
      // Plain bytes are read by the same sets.
      {"\\ansicpg1250 \xC8l\xE1nek", "Cl<A0>nek"},
      // Numbers of control words are taken modulo 2^16: 66786 is 1250, 65774 is 238, 65537
      // is 1; a \uc of 65538 skips two items.
      {"\\ansicpg66786\\'c8", "C"},
      {"{\\fonttbl{\\f65537\\fcharset65774 A;}}\\f1\\'c8\\f65537\\'c8", "CC"},
      {"\\deff65537{\\fonttbl{\\f1\\fcharset238 A;}}\\'c8", "C"},
      {"\\uc65538\\u233 abc\\par d", "<82>c<CRLF>d"},
      {"\\uc-1\\u233 ab", "<82>ab"},
  });
}

TEST_F(ReadingRulesTest, LettersAsLatinLettersAndOneQuestionMarkACharacter) {
  expectBodies({
      // Latin, Greek and Cyrillic letters 850 lacks, as \uN.
      {"\\u268?\\u381?\\u321?\\u7680?\\u7923?", "CZLAy"},
      {"\\u1043?\\u1091?\\u1083?\\u1100?\\u1082?\\u1086?", "Gul'ko"},
      {"\\u937?\\u945?\\u8000?\\u1046?\\u1065?", "OaoZS"},
      // A fallback stays first: Œ is OE, the bullet the middle dot; combining accents are
      // left out.
      {"\\u338?\\u8226?e\\u769?x", "OE<FA>ex"},
      // No place: one '?' (its fallback); a surrogate pair is one character.
      {"\\u20013?\\uc0\\u20013 x", "??x"},
      {"\\u-10179?\\u-8984?x", "?x"},
      {"\\uc0\\u-10179\\u-8984 x", "?x"},
      {"\\uc2\\u-10179\\'3f\\'3f\\u-8984\\'3f\\'3fx", "?x"},
      // Halves that make no pair: each one character (the first half's fallback skipped).
      {"\\u-10179?x\\u-8984?", "?x?"},
      {"\\u-10179?\\u233?\\u-8984?", "?<82>?"},
      {"\\u-8984?\\u-8984?", "??"},
      {"{\\u-10179?}\\u-8984?", "??"},
  });
}

// Symbol fonts: f1 Symbol, f2 Zapf Dingbats, f3 Wingdings (all \fcharset2), f4 Symbol and f5
// OpenSymbol of another set, f0 an ordinary font.
const std::string SYMBOL_FONTS =
    "\\ansi{\\fonttbl{\\f0\\fcharset0 Times;}"
    "{\\f1\\fnil\\fcharset2\\fprq2{\\*\\panose 05050102010706020507}Symbol;}"
    "{\\f2\\fcharset2 Zapf Dingbats{\\*\\falt Monotype Sorts};}{\\f3\\fcharset2 Wingdings;}"
    "{\\f4\\fcharset0 Symbol;}{\\f5\\fcharset0 OpenSymbol;}}";

TEST_F(ReadingRulesTest, SymbolFontsAndListLabels) {
  expectBodies({
      // Symbol by the Adobe Symbol encoding: Greek as Latin letters, its bullet the middle dot,
      // ASCII digits and punctuation as they are, and characters without a place a '?'.
      {SYMBOL_FONTS + "\\f1 abgW 1+(\\'b7\\'a5\\'b3\\'c6", "abgO 1+(<FA>???"},
      // Word's glyphs of the font as U+F020-U+F0FF, the fallback skipped.
      {SYMBOL_FONTS + "\\f1\\u-3913\\'b7\\u-4031\\'41", "<FA>A"},
      // Zapf Dingbats: its bullet shapes (●, ■, ✓) the middle dot, the others a '?'.
      {SYMBOL_FONTS + "\\f2 ln3A", "<FA><FA><FA>?"},
      // Any other font of the set: a '?' a character, the space a space.
      {SYMBOL_FONTS + "\\f3 l \\'a7\\u-3929\\'a7", "? ??"},
      // A name without its ';'; what follows a name's ';' is no name.
      {"{\\fonttbl{\\f1\\fcharset2 Symbol}}\\f1 W", "O"},
      {"{\\fonttbl\\f1\\fcharset2 Symbol; x\\f2 Times;}\\f1 W", "O"},
      // Under another set the text reads as today, also in a font named Symbol.
      {SYMBOL_FONTS + "\\f4 a\\'b7\\f5 a", "a<FA>a"},
      // A group, \plain and the next \f end it; so does the font table's \f when a font name
      // holds a group.
      {SYMBOL_FONTS + "{\\f1 W}W\\f1 W\\plain W\\f1 W\\f0 W", "OWOWOW"},
      // List labels in symbol fonts: every character a bullet but digits, '.', '(' and ')'.
      {SYMBOL_FONTS + "{\\listtext\\f3 \\'a7\\tab}x", "<FA><09>x"},
      {SYMBOL_FONTS + "{\\pntext\\f1\\'b7\\tab}x", "<FA><09>x"},
      {SYMBOL_FONTS + "{\\listtext\\f5 \\u8226\\'95\\tab}x", "<FA><09>x"},
      {SYMBOL_FONTS + "{\\listtext\\f3\\u-3929\\'a7\\tab}x", "<FA><09>x"},
      {SYMBOL_FONTS + "{\\listtext\\f4 1.(2)a\\tab}x", "1.(2)<FA><09>x"},
      // In another font a label reads as today; the label ends with its group.
      {SYMBOL_FONTS + "{\\listtext\\f0 o\\tab}{\\f3 o}", "o<09>?"},
  });
  const Parsed page =
      parseRtf(inDocument(SYMBOL_FONTS + "{\\header\\f1 W}{\\footer{\\listtext\\f3 l}x}"));
  EXPECT_EQ("O", page.header);
  EXPECT_EQ("\xFAx", page.footer);
}

TEST(Placements, NoCharacterSetPlacesAByteTheBodyGivesAMeaning) {
  // 0xFF begins an object, codes 0x01-0x04 are fields, CR and LF are paragraph ends.
  for (int n = 0; n < CHARSET_COUNT; ++n) {
    const auto set = static_cast<Charset>(n);
    if (set == CHARSET_PC || set == CHARSET_PCA) continue;
    for (int b = 0x80; b < 0x100; ++b) {
      const Placement& p = placeHighByte(set, static_cast<uint8_t>(b));
      SCOPED_TRACE(std::to_string(set) + " " + std::to_string(b));
      ASSERT_LE(p.length, 4);
      for (uint8_t i = 0; i < p.length; ++i) {
        EXPECT_NE(0xFF, p.bytes[i]);
        EXPECT_GE(p.bytes[i], 0x20);
      }
    }
  }
  for (int b = 0x80; b < 0x100; ++b) {
    EXPECT_EQ(b, placeHighByte(CHARSET_PC, static_cast<uint8_t>(b)).bytes[0]);
    EXPECT_EQ(b, placeHighByte(CHARSET_PCA, static_cast<uint8_t>(b)).bytes[0]);
  }
  EXPECT_EQ(UNPLACED, placeUnicode(0x0080).length);
  EXPECT_EQ(UNPLACED, placeUnicode(0x2021).length);  // the double dagger: 850 lacks it
  EXPECT_EQ(0, placeUnicode(0x2060).length);
  EXPECT_EQ(CHARSET_OTHER, charsetOfCodePage(65001));
}

TEST_F(ReadingRulesTest, SymbolWords) {
  expectBodies({
      {"don\\rquote t \\lquote x\\rquote", "don't 'x'"},
      {"a\\emdash b\\endash c\\_d", "a-b-c-d"},
      {"\\bullet x", "<FA>x"},
      {"Non-breaking\\~space", "Non-breaking space"},
      {"a\\enspace b\\emspace c\\qmspace d", "a b c d"},
      {"a\\zwj\\zwnj\\zwbo\\zwnbo b", "ab"},
  });
}

TEST_F(ReadingRulesTest, PlainUnderlineKindsAndHiddenText) {
  expectBodies({
      {"\\b Heading\\par\\pard\\plain body", "<b>Heading<CRLF></b>body"},
      {"\\ul x\\plain y", "<u>x</u>y"},
      {"\\v x\\plain y", "y"},
      {"\\ul x\\ulnone y", "<u>x</u>y"},
      {"a{\\v hidden}b", "ab"},
      {"a\\v b\\v0 c", "ac"},
      {"a{\\v \\par\\chpgn\\tab}b", "ab"},
      {"{\\b\\v x}y", "y"},
  });
  for (const char* kind :
       {"uld", "uldash", "uldashd", "uldashdd", "uldb", "ulhwave", "ulldash", "ulth", "ulthd",
        "ulthdash", "ulthdashd", "ulthdashdd", "ulthldash", "ululdbwave", "ulw", "ulwave"}) {
    SCOPED_TRACE(kind);
    const std::string word = std::string("\\") + kind;
    EXPECT_EQ("<u>x</u>y", bodyOf(word + " x" + word + "0 y"));
  }
}

TEST_F(ReadingRulesTest, LinesAndTables) {
  expectBodies({
      {"a\\line b", "a<CRLF>b"},
      {"Item\\cell Qty\\cell\\row Pens\\cell 12\\cell\\row end",
       "Item<09>Qty<CRLF>Pens<09>12<CRLF>end"},
      {"A\\cell\\cell C\\cell\\row", "A<09><09>C<CRLF>"},  // an empty cell
      {"A\\par A2\\cell B\\cell\\row", "A<CRLF>A2<09>B<CRLF>"},
      {"A\\par\\cell B\\cell\\row", "A<CRLF>B<CRLF>"},   // the cell ended with its paragraph
      {"A\\cell B\\par\\cell\\row x", "A<09>B<CRLF>x"},  // the row's paragraph has ended
      {"A\\cell\\par B", "A<CRLF>B"},                    // a paragraph end drops held tabs
      {"\\row x", "<CRLF>x"},
      {"A\\nestcell B\\nestcell\\nestrow", "A<09>B<CRLF>"},
      {"{\\b A}\\cell{\\ul B}\\cell\\row", "<b>A</b><u><09>B</u><CRLF>"},
      {"A\\cell\\chpgn", "A<09><pgn>"},
      {"{\\fonttbl A\\cell\\row}x", "x"},
  });
  const Parsed header = parseRtf(inDocument("{\\header A\\cell B\\cell\\row}x"));
  EXPECT_EQ("AB", header.header);  // cells are a body matter
  EXPECT_EQ("x", readableBody(header.body));
}

TEST_F(ReadingRulesTest, Fields) {
  expectBodies({
      {"{\\field{\\*\\fldinst PAGE}{\\fldrslt 1}}x", "<pgn>x"},
      {"{\\field{\\*\\fldinst { page \\\\* MERGEFORMAT }}{\\fldrslt {\\b 3}}}x", "<pgn>x"},
      {"{\\field{\\*\\fldinst DATE \\\\@ \"dd.MM.yy\"}{\\fldrslt 23.12.26}}", "<date>"},
      {"{\\field{\\*\\fldinst Time}{\\fldrslt 08:00}}", "<time>"},
      {"{\\field{\\*\\fldinst DATE}{\\fldrslt \\chdate }}", "<date>"},  // as the writer has it
      {"{\\field{\\*\\fldinst {\\f0 DA}{\\b TE}}{\\fldrslt x}}", "<date>"},
      {"{\\field{\\*\\fldinst \\b PA\\b0 GE\\\\* Arabic}{\\fldrslt 1}}", "<pgn>"},
      // Hidden text in the instruction is read; a hidden field is left out whole.
      {"{\\field{\\*\\fldinst {\\v PAGE}}{\\fldrslt 1}}x", "<pgn>x"},
      {"{\\field{\\*\\fldinst \\v DA{\\v0 TE}}{\\fldrslt 1.1.}}x", "<date>x"},
      {"a{\\v{\\field{\\*\\fldinst PAGE}{\\fldrslt 1}}}b", "ab"},
      {"a{\\v{\\field{\\*\\fldinst X}{\\fldrslt 1}}}b", "ab"},
      {"{\\field{\\*\\fldinst NUMPAGES}{\\fldrslt 4}}", "4"},
      {"{\\field{\\*\\fldinst PAGEREF x}{\\fldrslt 2}}", "2"},
      {"{\\field{\\*\\fldinst =PAGE}{\\fldrslt 1}}", "1"},
      {"{\\field{\\*\\fldinst HYPERLINK \"http://x\"}{\\fldrslt link}}", "link"},
      {"{\\field{\\*\\fldinst PAGE}}x{\\fldrslt y}", "<pgn>xy"},  // a result outside the field
      {"{\\field{\\*\\fldinst PAGE}{\\fldrslt 1}}{\\field{\\*\\fldinst X}{\\fldrslt 2}}", "<pgn>2"},
      {"{\\field{\\*\\fldinst HYPERLINK x}{\\fldrslt p.{\\field{\\*\\fldinst PAGE}{\\fldrslt 7}}}}",
       "p.<pgn>"},
  });
  const Parsed page = parseRtf(
      inDocument("{\\header\\pard\\plain Page {\\field{\\*\\fldinst PAGE}{\\fldrslt 1}}\\par}"
                 "{\\footer {\\field{\\*\\fldinst DATE}{\\fldrslt 1.1.}}}"));
  EXPECT_EQ("Page " + hex("FF 07 40 6E 02 04 06 FF"), page.header);
  EXPECT_EQ(hex("FF 07 40 6E 05 07 06 FF"), page.footer);  // the date's 0x00 as placeholder
}

TEST_F(ReadingRulesTest, ParagraphEndsInPageTexts) {
  struct PageCase {
    std::string rtf;
    std::string header;
  };
  const PageCase cases[] = {
      {"{\\header A\\par}", "A"},
      {"{\\header A\\par B\\par}", "A B"},
      {"{\\header A\\line B}", "A B"},
      {"{\\header A\\par\\par B\\par\\par}", "A  B"},
      {"{\\header A\\par}{\\header B}", "A B"},
      {"{\\header \\par A}", " A"},
      {"{\\header \\ansi caf\\'e9\\u8212?}", "caf\x82-"},
      {"{\\header a{\\v b}c}", "ac"},
  };
  for (const PageCase& c : cases) {
    SCOPED_TRACE(c.rtf);
    const Parsed parsed = parseRtf(inDocument(c.rtf));
    EXPECT_EQ(c.header, parsed.header);
    std::string footerRtf = c.rtf;
    for (size_t at; (at = footerRtf.find("\\header")) != std::string::npos;) {
      footerRtf.replace(at, 7, "\\footer");
    }
    const Parsed footer = parseRtf(inDocument(footerRtf));
    EXPECT_EQ(c.header, footer.footer);
  }
}

}  // namespace

// Destinations that hold no body text are skipped whether a \* stands before them or not; an
// object's result and a shape's text are read; style references are known words, so that a \*
// before them skips nothing, while a \* before an unknown word skips the rest of its group.
TEST_F(ReadingRulesTest, Destinations) {
  expectBodies({
      {"{\\*\\themedata 504b0304}x", "x"},
      {"{\\themedata 504b0304}x", "x"},
      {"{*\\themedata 504b}x", "*x"},  // the star without its backslash is text
      {"A{\\nonesttables B\\par}C", "AC"},
      {"{\\*\\bkmkstart a}B{\\*\\bkmkend a}{\\bkmkstart c}D{\\bkmkend c}", "BD"},
      {"{\\fonttbl{\\f0\\fcharset0{\\*\\panose 02}{\\falt Arial}{\\fontemb 01}Times;}}x", "x"},
      {"{\\*\\generator Riched20;}{\\rsidtbl\\rsid1}{\\xmlnstbl{\\xmlns1 h}}{\\*\\datastore 01}x",
       "x"},
      {"{\\listtable{\\list{\\listlevel{\\leveltext\\'01\\'b7;}{\\levelnumbers;}}{\\listname ;}}}"
       "{\\listoverridetable{\\listoverride\\ls1}}x",
       "x"},
      {"{\\latentstyles{\\lsdlockedexcept Normal;}}{\\colorschememapping 3c}{\\mmathPr\\mdispDef1}"
       "{\\pgdsctbl{\\pgdsc0 Standard;}}x",
       "x"},
      {"{\\pnseclvl1\\pnucrm{\\pntxta .}}{\\listpicture{\\pict 01}}{\\revtbl{Unknown;}}"
       "{\\protusertbl a}{\\docvar{n}{v}}{\\userprops{\\propname p}}{\\template t}"
       "{\\wgrffmtfilter 2450}x",
       "x"},
      {"{\\object\\objemb{\\*\\objclass Excel}{\\*\\objname o}{\\*\\objdata 0102}"
       "{\\result {\\pard R\\par}}}x",
       "R<CRLF>x"},
      {"{\\object{\\objclass E}{\\objdata 01}{\\result R}}", "R"},
      {"A{\\shp{\\*\\shpinst\\shpleft0{\\sp{\\sn shapeType}{\\sv 202}}{\\shptxt T\\par}}"
       "{\\shprslt S}}B",
       "AT<CRLF>B"},
      {"{\\*\\shppict{\\pict{\\*\\blipuid 01}01}}{\\nonshppict{\\pict 02}}x", "x"},
      // Style references: known words without effect.
      {"{\\b\\*\\cs7 text}", "<b>text"},
      {"{\\loch\\f2 a\\b0\\*\\cs7 The quick}x", "aThe quickx"},
      {"{\\*\\ds1 d}{\\*\\ts2 t}{\\cs3 c}", "dtc"},
      // An unknown word after \* skips the rest of its group, wherever it stands.
      {"{\\b x\\*\\xyz y}z", "<b>x</b>z"},
      {"{\\*\\xyz {\\result r}}z", "z"},
  });
  const Parsed page =
      parseRtf(inDocument("{\\header {\\*\\bkmkstart h}H{\\nonesttables N}{\\*\\cs9 I}}{\\footer F"
                          "{\\sp{\\sn a}{\\sv b}}}"));
  EXPECT_EQ("HI", page.header);
  EXPECT_EQ("F", page.footer);
}

// The document ends where the group that its first brace opens closes; a NUL is ignored; text
// bytes 0x01-0x04 and LF are characters, and only control words make fields, page breaks and
// paragraph ends.
TEST_F(ReadingRulesTest, DocumentEndNulAndControlBytes) {
  struct EndCase {
    std::string rtf;
    RtfResult result;
    std::string body;
  };
  const EndCase ends[] = {
      {"{\\rtf1 ab}cd", RTF_OK, "ab"},
      {std::string("{\\rtf1 ab}\r\n\0\0", 14), RTF_OK, "ab"},
      {"{\\rtf1 ab}cd}", RTF_ERR_UNMATCHED_CLOSE, "ab"},  // a brace after the end: error 1
      {"{\\rtf1 ab}{x}", RTF_ERR_UNMATCHED_CLOSE, "ab"},
      {"{\\rtf1 ab}\\'7d\x1A}", RTF_OK, "ab"},  // 0x1A ends the input before the brace
      {"{\\rtf1 {a}b{{c}}d}e", RTF_OK, "abcd"},
      {"x{a}b", RTF_OK, "xa"},  // text before the first brace is read
      {"{\\rtf1 a", RTF_ERR_UNCLOSED_GROUP, "a"},
  };
  for (const EndCase& c : ends) {
    SCOPED_TRACE(toHex(c.rtf));
    const Parsed parsed = parseRtf(c.rtf);
    EXPECT_EQ(c.result, parsed.result);
    EXPECT_EQ(c.body, readableBody(parsed.body));
  }
  // The same across a refill of the input: the text after the end is not read.
  const std::string filler(RTF_INPUT_BLOCK_SIZE, 'x');
  EXPECT_EQ("a", bodyOf("{a}" + filler + filler));
  EXPECT_EQ(RTF_ERR_UNMATCHED_CLOSE, parseRtf("{a}" + filler + "}").result);

  expectBodies({
      {std::string("a\0b\0\0c", 6), "abc"},
      {std::string("\\'4\0"
                   "1\\pa\0r x",
                   12),
       "Ar x"},  // also between digits; it ends a word
      {"\\'00\\'01\\'02\\'03\\'04\\'0a\\'0d", "<00><01><02><03><04><0A><0D>"},
      {"a\x01"
       "b\x04\\bin2 \x02\x0A\\uc0\\u3 \\u10 ",
       "a<01>b<04><02><0A><03><0A>"},
      {"\\b\\'01\\b0\\'0a\\par", "<b><01></b><0A><CRLF>"},
      {"A\\cell\\'0aB\\row", "A<09><0A>B<CRLF>"},  // a text LF ends no cell
      {"\\chpgn\\chtime\\chdate\\page\\par", "<pgn><time><date><page><CRLF>"},
  });
  const Parsed page = parseRtf("{{\\header a\\'01\\'0a\\chpgn\\'03}{\\footer \x02\x0A}}");
  EXPECT_EQ("a\x01\x0A" + hex("FF 07 40 6E 02 04 06 FF") + "\x03", page.header);
  EXPECT_EQ("\x02", page.footer);  // a plain LF in the file is a line end of the file
}
