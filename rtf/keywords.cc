#include "rtf/keywords.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "rtf/code_pages.h"
#include "rtf/notes.h"
#include "rtf/sink.h"

// clang-format off
//  name          default  force  kind                 code
constexpr std::array<KeywordEntry, KEYWORD_COUNT> KEYWORD_TABLE = {{
    // Properties: character, paragraph, section and document formatting.
    {"b",             1,     0,   SET_PROPERTY,        PROP_BOLD},
    {"ul",            1,     0,   SET_PROPERTY,        PROP_UNDERLINE},
    {"i",             1,     0,   SET_PROPERTY,        PROP_ITALIC},
    {"li",            0,     0,   SET_PROPERTY,        PROP_LEFT_INDENT},
    {"ri",            0,     0,   SET_PROPERTY,        PROP_RIGHT_INDENT},
    {"fi",            0,     0,   SET_PROPERTY,        PROP_FIRST_INDENT},
    {"cols",          1,     0,   SET_PROPERTY,        PROP_COLUMNS},
    {"sbknone",       0,     1,   SET_PROPERTY,        PROP_BREAK_TYPE},
    {"sbkcol",        1,     1,   SET_PROPERTY,        PROP_BREAK_TYPE},
    {"sbkeven",       2,     1,   SET_PROPERTY,        PROP_BREAK_TYPE},
    {"sbkodd",        3,     1,   SET_PROPERTY,        PROP_BREAK_TYPE},
    {"sbkpage",       4,     1,   SET_PROPERTY,        PROP_BREAK_TYPE},
    {"pgnx",          0,     0,   SET_PROPERTY,        PROP_PAGE_NUMBER_X},
    {"pgny",          0,     0,   SET_PROPERTY,        PROP_PAGE_NUMBER_Y},
    {"pgndec",        0,     1,   SET_PROPERTY,        PROP_PAGE_NUMBER_FORMAT},
    {"pgnucrm",       1,     1,   SET_PROPERTY,        PROP_PAGE_NUMBER_FORMAT},
    {"pgnlcrm",       2,     1,   SET_PROPERTY,        PROP_PAGE_NUMBER_FORMAT},
    {"pgnucltr",      3,     1,   SET_PROPERTY,        PROP_PAGE_NUMBER_FORMAT},
    {"pgnlcltr",      4,     1,   SET_PROPERTY,        PROP_PAGE_NUMBER_FORMAT},
    {"qc",            2,     1,   SET_PROPERTY,        PROP_JUSTIFICATION},
    {"ql",            0,     1,   SET_PROPERTY,        PROP_JUSTIFICATION},
    {"qr",            1,     1,   SET_PROPERTY,        PROP_JUSTIFICATION},
    {"qj",            3,     1,   SET_PROPERTY,        PROP_JUSTIFICATION},
    {"paperw",        12240, 0,   SET_PROPERTY,        PROP_PAPER_WIDTH},
    {"paperh",        15480, 0,   SET_PROPERTY,        PROP_PAPER_HEIGHT},
    {"margl",         1800,  0,   SET_PROPERTY,        PROP_MARGIN_LEFT},
    {"margr",         1800,  0,   SET_PROPERTY,        PROP_MARGIN_RIGHT},
    {"margt",         1440,  0,   SET_PROPERTY,        PROP_MARGIN_TOP},
    {"margb",         1440,  0,   SET_PROPERTY,        PROP_MARGIN_BOTTOM},
    {"pgnstart",      1,     1,   SET_PROPERTY,        PROP_PAGE_NUMBER_START},
    {"facingp",       1,     1,   SET_PROPERTY,        PROP_FACING_PAGES},
    {"landscape",     1,     1,   SET_PROPERTY,        PROP_LANDSCAPE},
    {"v",             1,     0,   SET_PROPERTY,        PROP_HIDDEN},
    {"strike",        1,     0,   SET_PROPERTY,        PROP_STRIKE},
    {"striked",       1,     0,   SET_PROPERTY,        PROP_STRIKE},
    {"scaps",         1,     0,   SET_PROPERTY,        PROP_SMALL_CAPS},
    {"super",         VERTICAL_SUPER, 1, SET_PROPERTY,  PROP_VERTICAL},
    {"sub",           VERTICAL_SUB,   1, SET_PROPERTY,  PROP_VERTICAL},
    {"nosupersub",    0,     1,   SET_PROPERTY,        PROP_VERTICAL},
    // Every kind of underline is underline; \ulnone ends it.
    {"ulnone",        0,     1,   SET_PROPERTY,        PROP_UNDERLINE},
    {"uld",           1,     0,   SET_PROPERTY,        PROP_UNDERLINE},
    {"uldash",        1,     0,   SET_PROPERTY,        PROP_UNDERLINE},
    {"uldashd",       1,     0,   SET_PROPERTY,        PROP_UNDERLINE},
    {"uldashdd",      1,     0,   SET_PROPERTY,        PROP_UNDERLINE},
    {"uldb",          1,     0,   SET_PROPERTY,        PROP_UNDERLINE},
    {"ulhwave",       1,     0,   SET_PROPERTY,        PROP_UNDERLINE},
    {"ulldash",       1,     0,   SET_PROPERTY,        PROP_UNDERLINE},
    {"ulth",          1,     0,   SET_PROPERTY,        PROP_UNDERLINE},
    {"ulthd",         1,     0,   SET_PROPERTY,        PROP_UNDERLINE},
    {"ulthdash",      1,     0,   SET_PROPERTY,        PROP_UNDERLINE},
    {"ulthdashd",     1,     0,   SET_PROPERTY,        PROP_UNDERLINE},
    {"ulthdashdd",    1,     0,   SET_PROPERTY,        PROP_UNDERLINE},
    {"ulthldash",     1,     0,   SET_PROPERTY,        PROP_UNDERLINE},
    {"ululdbwave",    1,     0,   SET_PROPERTY,        PROP_UNDERLINE},
    {"ulw",           1,     0,   SET_PROPERTY,        PROP_UNDERLINE},
    {"ulwave",        1,     0,   SET_PROPERTY,        PROP_UNDERLINE},
    // Characters: paragraph ends, tabs, quotes, dashes, spaces, fields and escaped RTF syntax,
    // as code page 850 bytes.
    {"par",           0,     0,   EMIT_CHARACTER,      '\n'},
    {"\n",            0,     0,   EMIT_CHARACTER,      '\n'},
    {"\r",            0,     0,   EMIT_CHARACTER,      '\n'},
    {"line",          0,     0,   EMIT_CHARACTER,      '\n'},
    {"tab",           0,     0,   EMIT_CHARACTER,      '\t'},
    {"ldblquote",     0,     0,   EMIT_CHARACTER,      '"'},
    {"rdblquote",     0,     0,   EMIT_CHARACTER,      '"'},
    {"lquote",        0,     0,   EMIT_CHARACTER,      '\''},
    {"rquote",        0,     0,   EMIT_CHARACTER,      '\''},
    {"emdash",        0,     0,   EMIT_CHARACTER,      '-'},
    {"endash",        0,     0,   EMIT_CHARACTER,      '-'},
    {"_",             0,     0,   EMIT_CHARACTER,      '-'},
    {"bullet",        0,     0,   EMIT_CHARACTER,      0xFA},
    {"~",             0,     0,   EMIT_CHARACTER,      ' '},
    {"enspace",       0,     0,   EMIT_CHARACTER,      ' '},
    {"emspace",       0,     0,   EMIT_CHARACTER,      ' '},
    {"qmspace",       0,     0,   EMIT_CHARACTER,      ' '},
    {"page",          0,     0,   EMIT_CHARACTER,      MARK_PAGE_BREAK},
    {"chdate",        0,     0,   EMIT_CHARACTER,      MARK_DATE},
    {"chtime",        0,     0,   EMIT_CHARACTER,      MARK_TIME},
    {"chpgn",         0,     0,   EMIT_CHARACTER,      MARK_PAGE_NUMBER},
    {"{",             0,     0,   EMIT_CHARACTER,      '{'},
    {"}",             0,     0,   EMIT_CHARACTER,      '}'},
    {"\\",            0,     0,   EMIT_CHARACTER,      '\\'},
    // Special actions.
    {"bin",           0,     0,   SPECIAL_ACTION,      SPECIAL_BIN},
    {"'",             0,     0,   SPECIAL_ACTION,      SPECIAL_HEX},
    {"*",             0,     0,   SPECIAL_ACTION,      SPECIAL_SKIP_IF_UNKNOWN},
    {"ansi",          0,     0,   SPECIAL_ACTION,      SPECIAL_ANSI},
    {"pc",            0,     0,   SPECIAL_ACTION,      SPECIAL_PC},
    {"pca",           0,     0,   SPECIAL_ACTION,      SPECIAL_PCA},
    {"mac",           0,     0,   SPECIAL_ACTION,      SPECIAL_MAC},
    {"ansicpg",       0,     0,   SPECIAL_ACTION,      SPECIAL_CODE_PAGE},
    {"u",             0,     0,   SPECIAL_ACTION,      SPECIAL_UNICODE},
    {"uc",            0,     0,   SPECIAL_ACTION,      SPECIAL_UNICODE_SKIP},
    {"plain",         0,     0,   SPECIAL_ACTION,      SPECIAL_PLAIN},
    {"cell",          0,     0,   SPECIAL_ACTION,      SPECIAL_CELL},
    {"nestcell",      0,     0,   SPECIAL_ACTION,      SPECIAL_CELL},
    {"row",           0,     0,   SPECIAL_ACTION,      SPECIAL_ROW},
    {"nestrow",       0,     0,   SPECIAL_ACTION,      SPECIAL_ROW},
    {"field",         0,     0,   SPECIAL_ACTION,      SPECIAL_FIELD},
    {"fldrslt",       0,     0,   SPECIAL_ACTION,      SPECIAL_FIELD_RESULT},
    {"fonttbl",       0,     0,   SPECIAL_ACTION,      SPECIAL_FONT_TABLE},
    {"f",             0,     0,   SPECIAL_ACTION,      SPECIAL_FONT},
    {"fcharset",      0,     0,   SPECIAL_ACTION,      SPECIAL_FONT_CHARSET},
    {"deff",          0,     0,   SPECIAL_ACTION,      SPECIAL_DEFAULT_FONT},
    {"listtext",      0,     0,   SPECIAL_ACTION,      SPECIAL_LIST_LABEL},
    {"pict",          0,     0,   SPECIAL_ACTION,      SPECIAL_PICTURE},
    {"object",        0,     0,   SPECIAL_ACTION,      SPECIAL_OBJECT},
    {"shp",           0,     0,   SPECIAL_ACTION,      SPECIAL_OBJECT},
    {"trowd",         0,     0,   SPECIAL_ACTION,      SPECIAL_ROW_DEFINITION},
    // Words known without effect: style references (so that a \* before them does not skip
    // their group's text), and the groups of objects and shapes, whose result and text are read
    // (and whose pictures are counted).
    {"cs",            0,     0,   SPECIAL_ACTION,      SPECIAL_KNOWN},
    {"ds",            0,     0,   SPECIAL_ACTION,      SPECIAL_KNOWN},
    {"ts",            0,     0,   SPECIAL_ACTION,      SPECIAL_KNOWN},
    {"result",        0,     0,   SPECIAL_ACTION,      SPECIAL_KNOWN},
    {"shppict",       0,     0,   SPECIAL_ACTION,      SPECIAL_KNOWN},
    {"shpgrp",        0,     0,   SPECIAL_ACTION,      SPECIAL_KNOWN},
    {"shpinst",       0,     0,   SPECIAL_ACTION,      SPECIAL_KNOWN},
    {"shptxt",        0,     0,   SPECIAL_ACTION,      SPECIAL_KNOWN},
    // Footnotes and endnotes, and the list numbers of {\*\pn ...} (rtf/notes.h).
    {"chftn",         0,     0,   SPECIAL_ACTION,      SPECIAL_NOTE_MARK},
    {"ftnalt",        0,     0,   SPECIAL_ACTION,      SPECIAL_ENDNOTE},
    {"pntext",        0,     0,   SPECIAL_ACTION,      SPECIAL_PN_TEXT},
    {"pnlvlbody",     0,     0,   SPECIAL_ACTION,      SPECIAL_PN_LEVEL_BODY},
    {"pnlvl",         0,     0,   SPECIAL_ACTION,      SPECIAL_PN_LEVEL},
    {"pnlvlblt",      0,     0,   SPECIAL_ACTION,      SPECIAL_PN_BULLET},
    {"pnlvlcont",     0,     0,   SPECIAL_ACTION,      SPECIAL_PN_CONTINUE},
    {"pndec",         0,     0,   SPECIAL_ACTION,      SPECIAL_PN_DECIMAL},
    {"pnucltr",       0,     0,   SPECIAL_ACTION,      SPECIAL_PN_UPPER_LETTER},
    {"pnlcltr",       0,     0,   SPECIAL_ACTION,      SPECIAL_PN_LOWER_LETTER},
    {"pnucrm",        0,     0,   SPECIAL_ACTION,      SPECIAL_PN_UPPER_ROMAN},
    {"pnlcrm",        0,     0,   SPECIAL_ACTION,      SPECIAL_PN_LOWER_ROMAN},
    {"pnstart",       0,     0,   SPECIAL_ACTION,      SPECIAL_PN_START},
    // Destinations: header and footer text, and the groups whose text is dropped.
    {"header",        0,     0,   CHANGE_DESTINATION,  DEST_HEADER},
    {"footer",        0,     0,   CHANGE_DESTINATION,  DEST_FOOTER},
    {"fldinst",       0,     0,   CHANGE_DESTINATION,  DEST_FIELD_INSTRUCTION},
    {"footnote",      0,     0,   CHANGE_DESTINATION,  DEST_NOTE},
    {"pn",            0,     0,   CHANGE_DESTINATION,  DEST_PN},
    {"pntxtb",        0,     0,   CHANGE_DESTINATION,  DEST_PN_BEFORE},
    {"pntxta",        0,     0,   CHANGE_DESTINATION,  DEST_PN_AFTER},
    {"author",        0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"buptim",        0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"colortbl",      0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"comment",       0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"creatim",       0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"doccomm",       0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"footerf",       0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"footerl",       0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"footerr",       0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"ftncn",         0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"ftnsep",        0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"ftnsepc",       0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"headerf",       0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"headerl",       0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"headerr",       0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"info",          0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"keywords",      0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"operator",      0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"printim",       0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"private1",      0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"revtim",        0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"rxe",           0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"stylesheet",    0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"subject",       0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"tc",            0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"title",         0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"txe",           0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"xe",            0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    // Destinations that hold no body text, whether a \* stands before them or not.
    {"aftncn",        0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"aftnsep",       0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"aftnsepc",      0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"annotation",    0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"atnauthor",     0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"atndate",       0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"atnicn",        0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"atnid",         0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"atnparent",     0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"atnref",        0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"atntime",       0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"atrfend",       0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"atrfstart",     0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"background",    0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"bkmkend",       0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"bkmkstart",     0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"blipuid",       0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"category",      0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"colorschememapping",0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"company",       0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"datafield",     0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"datastore",     0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"defchp",        0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"defpap",        0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"docvar",        0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"ebcend",        0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"ebcstart",      0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"factoidname",   0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"falt",          0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"fchars",        0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"ffdeftext",     0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"ffentrymcr",    0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"ffexitmcr",     0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"ffformat",      0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"ffhelptext",    0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"ffl",           0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"ffname",        0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"ffstattext",    0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"filetbl",       0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"fldtype",       0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"fontemb",       0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"fontfile",      0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"formfield",     0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"generator",     0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"gridtbl",       0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"hlfr",          0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"hlinkbase",     0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"hlloc",         0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"hlsrc",         0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"hsv",           0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"htmltag",       0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"keycode",       0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"latentstyles",  0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"lchars",        0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"levelnumbers",  0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"leveltext",     0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"lfolevel",      0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"linkval",       0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"listlevel",     0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"listname",      0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"listoverride",  0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"listoverridetable",0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"listpicture",   0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"liststylename", 0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"listtable",     0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"lsdlockedexcept",0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"mailmerge",     0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"manager",       0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"mmathPict",     0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"mmathPr",       0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"nesttableprops",0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"nextfile",      0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"nonesttables",  0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"nonshppict",    0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"objalias",      0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"objclass",      0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"objdata",       0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"objname",       0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"objsect",       0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"objtime",       0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"oldcprops",     0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"oldpprops",     0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"oldsprops",     0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"oldtprops",     0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"oleclsid",      0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"panose",        0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"password",      0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"passwordhash",  0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"pgdsctbl",      0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"pgp",           0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"pgptbl",        0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"picprop",       0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"pnseclvl",      0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"propname",      0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"protend",       0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"protstart",     0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"protusertbl",   0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"pxe",           0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"revtbl",        0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"rsidtbl",       0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"shprslt",       0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"sn",            0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"sp",            0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"staticval",     0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"sv",            0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"svb",           0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"template",      0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"themedata",     0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"userprops",     0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"wgrffmtfilter", 0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"windowcaption", 0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"writereservation",0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"writereservhash",0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"xform",         0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"xmlattrname",   0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"xmlattrvalue",  0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"xmlclose",      0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"xmlname",       0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"xmlnstbl",      0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
    {"xmlopen",       0,     0,   CHANGE_DESTINATION,  DEST_SKIP},
}};

//  width  block           field
constexpr std::array<PropertyEntry, PROPERTY_COUNT> PROPERTY_TABLE = {{
    {1, BLOCK_CHAR,     offsetof(CharProps, bold)},                    // PROP_BOLD
    {1, BLOCK_CHAR,     offsetof(CharProps, italic)},                  // PROP_ITALIC
    {1, BLOCK_CHAR,     offsetof(CharProps, underline)},               // PROP_UNDERLINE
    {2, BLOCK_PARA,     offsetof(ParaProps, leftIndent)},              // PROP_LEFT_INDENT
    {2, BLOCK_PARA,     offsetof(ParaProps, rightIndent)},             // PROP_RIGHT_INDENT
    {2, BLOCK_PARA,     offsetof(ParaProps, firstIndent)},             // PROP_FIRST_INDENT
    {2, BLOCK_SECTION,  offsetof(SectionProps, columns)},              // PROP_COLUMNS
    {2, BLOCK_SECTION,  offsetof(SectionProps, pageNumberX)},          // PROP_PAGE_NUMBER_X
    {2, BLOCK_SECTION,  offsetof(SectionProps, pageNumberY)},          // PROP_PAGE_NUMBER_Y
    {2, BLOCK_DOCUMENT, offsetof(DocumentProps, paperWidth)},          // PROP_PAPER_WIDTH
    {2, BLOCK_DOCUMENT, offsetof(DocumentProps, paperHeight)},         // PROP_PAPER_HEIGHT
    {2, BLOCK_DOCUMENT, offsetof(DocumentProps, marginLeft)},          // PROP_MARGIN_LEFT
    {2, BLOCK_DOCUMENT, offsetof(DocumentProps, marginRight)},         // PROP_MARGIN_RIGHT
    {2, BLOCK_DOCUMENT, offsetof(DocumentProps, marginTop)},           // PROP_MARGIN_TOP
    {2, BLOCK_DOCUMENT, offsetof(DocumentProps, marginBottom)},        // PROP_MARGIN_BOTTOM
    {2, BLOCK_DOCUMENT, offsetof(DocumentProps, pageNumberStart)},     // PROP_PAGE_NUMBER_START
    {1, BLOCK_SECTION,  offsetof(SectionProps, breakType)},            // PROP_BREAK_TYPE
    {1, BLOCK_SECTION,  offsetof(SectionProps, pageNumberFormat)},     // PROP_PAGE_NUMBER_FORMAT
    {1, BLOCK_DOCUMENT, offsetof(DocumentProps, facingPages)},         // PROP_FACING_PAGES
    {1, BLOCK_DOCUMENT, offsetof(DocumentProps, landscape)},           // PROP_LANDSCAPE
    {1, BLOCK_PARA,     offsetof(ParaProps, justification)},           // PROP_JUSTIFICATION
    {1, BLOCK_CHAR,     offsetof(CharProps, hidden)},                  // PROP_HIDDEN
    {1, BLOCK_CHAR,     offsetof(CharProps, strike)},                  // PROP_STRIKE
    {1, BLOCK_CHAR,     offsetof(CharProps, smallCaps)},               // PROP_SMALL_CAPS
    {1, BLOCK_CHAR,     offsetof(CharProps, vertical)},                // PROP_VERTICAL
}};
// clang-format on

namespace {

constexpr bool namesAreUnique(const std::array<KeywordEntry, KEYWORD_COUNT>& table) {
  for (size_t i = 0; i < table.size(); ++i) {
    if (table[i].name.empty()) return false;  // a row left out of the list
    for (size_t j = i + 1; j < table.size(); ++j) {
      if (table[i].name == table[j].name) return false;
    }
  }
  return true;
}
static_assert(namesAreUnique(KEYWORD_TABLE));

constexpr int rowsOfKind(KeywordKind kind) {
  int n = 0;
  for (const KeywordEntry& row : KEYWORD_TABLE) n += row.kind == kind;
  return n;
}
static_assert(rowsOfKind(SET_PROPERTY) == 56 && rowsOfKind(EMIT_CHARACTER) == 24 &&
              rowsOfKind(SPECIAL_ACTION) == 47 && rowsOfKind(CHANGE_DESTINATION) == 155);

constexpr bool rowsFitTheirWords() {
  for (const KeywordEntry& row : KEYWORD_TABLE) {
    if (row.name.size() > MAX_WORD_LETTERS) return false;
    if (row.kind != SET_PROPERTY && (row.defaultValue != 0 || row.forceDefault)) return false;
    if (row.kind > SPECIAL_ACTION) return false;
    if (row.kind == SET_PROPERTY && row.code >= PROPERTY_COUNT) return false;
    if (row.kind == SPECIAL_ACTION && row.code >= SPECIAL_COUNT) return false;
  }
  return true;
}
static_assert(rowsFitTheirWords());

constexpr size_t blockSize(uint8_t block) {
  switch (block) {
    case BLOCK_CHAR:
      return sizeof(CharProps);
    case BLOCK_PARA:
      return sizeof(ParaProps);
    case BLOCK_SECTION:
      return sizeof(SectionProps);
    case BLOCK_DOCUMENT:
      return sizeof(DocumentProps);
  }
  return 0;
}

constexpr bool fieldsLieInTheirBlocks() {
  for (const PropertyEntry& row : PROPERTY_TABLE) {
    if (row.width != 1 && row.width != 2) return false;
    if (row.field + row.width > blockSize(row.block)) return false;
  }
  return true;
}
static_assert(fieldsLieInTheirBlocks());

// The keys of the perfect hash (keywords.h): a word of at most KEY_BYTES letters as KEY_WORDS
// 64-bit numbers.
constexpr size_t KEY_BYTES = KEYWORD_READ_BYTES;  // no row has a longer name
constexpr size_t KEY_WORDS = KEY_BYTES / 8;
struct WordKey {
  uint64_t words[KEY_WORDS];
};

constexpr uint64_t lowBytes(size_t n) {
  return n >= 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * n)) - 1;
}

constexpr WordKey keyOfName(std::string_view name) {
  WordKey key{};
  for (size_t i = 0; i < name.size() && i < KEY_BYTES; ++i) {
    key.words[i / 8] |= uint64_t{static_cast<uint8_t>(name[i])} << (8 * (i % 8));
  }
  return key;
}

// The key of n (1 to KEY_BYTES) bytes at text, of which KEY_BYTES must be readable.
inline WordKey keyOfText(const char* text, size_t n) {
  WordKey key;
  for (size_t i = 0; i < KEY_WORDS; ++i) {
    uint64_t word;
    std::memcpy(&word, text + 8 * i, 8);
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
    key.words[i] = n > 8 * i ? word & lowBytes(n - 8 * i) : 0;
  }
  return key;
}

// The slot of a key: a word of eight letters or fewer is its first number.
constexpr uint32_t slotOf(const WordKey& key) {
  return keywordSlot(key.words[0] + key.words[1] * 0x9E3779B97F4A7C15u +
                     key.words[2] * 0xD6E8FEB86659FD93u);
}

constexpr std::array<WordKey, KEYWORD_COUNT> buildKeys() {
  std::array<WordKey, KEYWORD_COUNT> keys{};
  for (size_t row = 0; row < KEYWORD_TABLE.size(); ++row) {
    keys[row] = keyOfName(KEYWORD_TABLE[row].name);
  }
  return keys;
}
constexpr std::array<WordKey, KEYWORD_COUNT> KEYWORD_KEYS = buildKeys();

// No name holds a 0 byte, so that a key of eight bytes or fewer is one of its length only.
constexpr bool namesHoldNoZero() {
  for (const KeywordEntry& row : KEYWORD_TABLE) {
    if (row.name.find('\0') != std::string_view::npos) return false;
  }
  return true;
}
static_assert(namesHoldNoZero());

// Every row has a slot of its own: a lookup, known word or not, compares with one row only.
constexpr bool slotsAreDistinct() {
  std::array<bool, size_t{1} << KEYWORD_SLOT_BITS> taken{};
  for (const WordKey& key : KEYWORD_KEYS) {
    if (taken[slotOf(key)]) return false;
    taken[slotOf(key)] = true;
  }
  return true;
}
static_assert(slotsAreDistinct(), "KEYWORD_MULTIPLIER must give every keyword a slot of its own");

constexpr size_t blockOffset(uint8_t block) {
  switch (block) {
    case BLOCK_CHAR:
      return offsetof(GroupState, charProps);
    case BLOCK_PARA:
      return offsetof(GroupState, paraProps);
    case BLOCK_SECTION:
      return offsetof(GroupState, sectionProps);
    case BLOCK_DOCUMENT:
      return offsetof(GroupState, documentProps);
  }
  return 0;
}

}  // namespace

static_assert(KEYWORD_COUNT < 65535);
constexpr std::array<uint16_t, size_t{1} << KEYWORD_SLOT_BITS> KEYWORD_SLOTS = [] {
  std::array<uint16_t, size_t{1} << KEYWORD_SLOT_BITS> slots{};
  for (size_t row = 0; row < KEYWORD_TABLE.size(); ++row) {
    slots[slotOf(KEYWORD_KEYS[row])] = static_cast<uint16_t>(row + 1);
  }
  return slots;
}();

constexpr std::array<QuickKeyword, KEYWORD_COUNT + 1> QUICK_KEYWORDS = [] {
  std::array<QuickKeyword, KEYWORD_COUNT + 1> quick{};
  for (size_t row = 0; row < KEYWORD_TABLE.size(); ++row) {
    const KeywordEntry& entry = KEYWORD_TABLE[row];
    QuickKeyword& q = quick[row + 1];
    q.key = entry.name.size() <= 8 ? KEYWORD_KEYS[row].words[0] : 0;
    q.row = static_cast<int16_t>(row);
    q.kind = QUICK_OTHER;
    if (entry.kind == SET_PROPERTY) {
      const PropertyEntry& property = PROPERTY_TABLE[entry.code];
      q.kind = property.width == 1 ? QUICK_PROPERTY_BYTE : QUICK_PROPERTY_SHORT;
      q.value = entry.defaultValue;
      q.forceDefault = entry.forceDefault;
      q.field = static_cast<uint8_t>(blockOffset(property.block) + property.field);
    } else if (entry.kind == EMIT_CHARACTER) {
      q.kind = QUICK_CHARACTER;
      q.value = static_cast<int16_t>(entry.code);
    } else if (entry.kind == SPECIAL_ACTION && entry.code == SPECIAL_HEX) {
      q.kind = QUICK_HEX;
    } else if (entry.kind == SPECIAL_ACTION && entry.code == SPECIAL_FONT) {
      q.kind = QUICK_FONT;
    } else if (entry.kind == SPECIAL_ACTION && entry.code == SPECIAL_PLAIN) {
      q.kind = QUICK_PLAIN;
    }
  }
  return quick;
}();
static_assert(QUICK_KEYWORDS[0].kind == QUICK_UNKNOWN && QUICK_KEYWORDS[0].key == 0);
static_assert(sizeof(GroupState) <= 256, "a field's offset is one byte");

namespace {

constexpr bool namesFitTheKey() {
  for (const KeywordEntry& row : KEYWORD_TABLE) {
    if (row.name.size() > KEY_BYTES) return false;
  }
  return true;
}
static_assert(namesFitTheKey());
static_assert(KEY_BYTES <= MAX_WORD_LETTERS, "a kept word has KEY_BYTES readable");

uint8_t* blockBase(uint8_t block) {
  switch (block) {
    case BLOCK_CHAR:
      return reinterpret_cast<uint8_t*>(&Reader.charProps);
    case BLOCK_PARA:
      return reinterpret_cast<uint8_t*>(&Reader.paraProps);
    case BLOCK_SECTION:
      return reinterpret_cast<uint8_t*>(&Reader.sectionProps);
    case BLOCK_DOCUMENT:
      return reinterpret_cast<uint8_t*>(&Reader.documentProps);
  }
  return nullptr;
}

constexpr Charset CHARSET_OF_SPECIAL[] = {CHARSET_ANSI, CHARSET_PC, CHARSET_PCA, CHARSET_MAC};

// The parameter of the control word being acted on, modulo 2^16: signed, and as a number of
// 0-65535.
int16_t shortParam() { return static_cast<int16_t>(static_cast<uint16_t>(Reader.lastLongParam)); }
uint16_t unsignedShortParam() { return static_cast<uint16_t>(Reader.lastLongParam); }

constexpr bool isHighSurrogate(uint16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
constexpr bool isLowSurrogate(uint16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
// Word writes the glyphs of symbol fonts as U+F020-U+F0FF, the font's byte + 0xF000.
constexpr bool isSymbolFontGlyph(uint16_t c) { return c >= 0xF020 && c <= 0xF0FF; }

// \uN: the character N (taken modulo 2^16, so that a negative N is N + 65536), placed; then the
// next \ucN items of fallback are skipped. A character without a place leaves its fallback as
// the text, or is a '?' when the file gives none (\uc0). A surrogate pair is one character, a
// '?' for its first half (whose fallback is skipped); the second half, after the first, adds
// nothing and skips its fallback. In a symbol font (by its
// \fcharset2 or its name) U+F020-U+F0FF is the font's byte N - 0xF000, read as the font's text,
// and in a list label in such a font every character but the digits, '.', '(' and ')' is the
// bullet. \u without digits does nothing.
RtfResult placeUnicodeWord() {
  if (!Reader.wordHasParam) return RTF_OK;
  const uint16_t c = unsignedShortParam();
  const bool pairEnds = Reader.pending == PENDING_LOW_SURROGATE && isLowSurrogate(c);
  Reader.pending = 0;
  if (pairEnds) {
    Reader.fallbackLeft = Reader.unicodeSkip;
    return RTF_OK;
  }
  const bool symbolFont = (currentFontSet() & (FONT_SYMBOL_CHARSET | FONT_NAME_BITS)) != 0;
  if (symbolFont && (isSymbolFontGlyph(c) || Reader.textRoute == ROUTE_LIST_LABEL)) {
    const RtfResult r = isSymbolFontGlyph(c) ? emitTextByte(static_cast<uint8_t>(c - 0xF000))
                        : c < 0x80           ? emitTextByte(static_cast<uint8_t>(c))
                                             : emitTextChar(LABEL_BULLET);
    Reader.fallbackLeft = Reader.unicodeSkip;
    return r;
  }
  if (isHighSurrogate(c)) {
    Reader.pending = PENDING_LOW_SURROGATE;
    Reader.fallbackLeft = Reader.unicodeSkip;
    return emitUnplaced();
  }
  const Placement placed = placeUnicode(c);
  if (placed.length == UNPLACED) {
    // The fallback stands for the character (mostly a '?' itself), or a '?' where there is none.
    if (Reader.unicodeSkip == 0) return emitUnplaced();
    noteUnplaced();
    return RTF_OK;
  }
  for (uint8_t i = 0; i < placed.length; ++i) (void)emitTextChar(placed.bytes[i]);
  Reader.fallbackLeft = Reader.unicodeSkip;
  return RTF_OK;
}

// The font that the parameter of \fN or \deffN names, modulo 2^16; a negative number names a
// font without a declaration (the font table's range is that of the positive ones).
static_assert(FONT_NUMBERS == INT16_MAX + 1);
uint16_t fontNumber() {
  const int16_t n = shortParam();
  return n >= 0 ? static_cast<uint16_t>(n) : static_cast<uint16_t>(FONT_NUMBERS);
}

// \fN and \fcharsetN in the font table: the font being declared, and its character set (a
// symbol font keeps what its name said).
void declareFont(uint16_t id) {
  if (!Reader.wordHasParam) return;
  if (id == SPECIAL_FONT) {
    Reader.declaredFont = fontNumber();
    Reader.fontNameLength = 0;
  } else if (id == SPECIAL_FONT_CHARSET && Reader.declaredFont < FONT_NUMBERS) {
    const uint16_t fcharset = unsignedShortParam();
    FontSet& set = Reader.fontSets[Reader.declaredFont];
    set = static_cast<FontSet>((set & FONT_NAME_BITS) | fontSetOfFcharset(fcharset) |
                               (fcharset == 2 ? FONT_SYMBOL_CHARSET : 0));
  }
}

// In the font table, a group that \* or a destination word opens holds no font's name (\* is
// not obeyed there: the whole table is skipped already).
void leaveFontNames(int row) {
  if (row < 0) return;
  const KeywordEntry& entry = KEYWORD_TABLE[row];
  if (entry.kind == CHANGE_DESTINATION ||
      (entry.kind == SPECIAL_ACTION && entry.code == SPECIAL_SKIP_IF_UNKNOWN)) {
    Reader.fontTable = FONT_TABLE_OTHER;
    updateTextRoute();
  }
}

// A destination word: header and footer text and field instructions anywhere, notes in the
// body, paragraph numbers where text goes, the texts of a paragraph number in its group; any
// other, and any of them elsewhere, is skipped. Nothing leaves a skipped group.
void enterDestination(uint16_t code) {
  const Destination from = Reader.destination;
  if (from == DEST_SKIP) return;
  const bool text =
      from == DEST_BODY || from == DEST_HEADER || from == DEST_FOOTER || from == DEST_NOTE;
  Destination to = DEST_SKIP;
  switch (code) {
    case DEST_HEADER:
    case DEST_FOOTER:
      to = static_cast<Destination>(code);
      break;
    case DEST_FIELD_INSTRUCTION:
      to = DEST_FIELD_INSTRUCTION;
      Reader.instruction = FieldInstruction{};
      break;
    case DEST_NOTE:
      if (from == DEST_BODY) {
        to = DEST_NOTE;
        beginNote();
      }
      break;
    case DEST_PN:
      if (text) {
        to = DEST_PN;
        beginParagraphNumber();
      }
      break;
    case DEST_PN_BEFORE:
    case DEST_PN_AFTER:
      if (from == DEST_PN) {
        to = static_cast<Destination>(code);
        Reader.listLabel = 1;  // the number's texts are a list label
        updateTextRoute();
      }
      break;
  }
  Reader.destination = to;
}

}  // namespace

int findKeywordAt(const char* text, size_t length) {
  if (length - 1 >= KEY_BYTES) return -1;                    // 0 or longer than any row
  if (length <= 8) return findShortKeywordAt(text, length);  // most words: one 64-bit number
  const WordKey key = keyOfText(text, length);
  const int row = KEYWORD_SLOTS[slotOf(key)] - 1;
  if (row < 0) return -1;
  const WordKey& known = KEYWORD_KEYS[row];
  uint64_t differ = 0;
  for (size_t i = 0; i < KEY_WORDS; ++i) differ |= known.words[i] ^ key.words[i];
  return differ == 0 ? row : -1;
}

int findKeyword(std::string_view word) {
  char text[KEY_BYTES] = {};
  if (word.size() > KEY_BYTES) return -1;
  std::memcpy(text, word.data(), word.size());
  return findKeywordAt(text, word.size());
}

RtfResult lookupKeyword(std::string_view word, int16_t param, bool hasParam) {
  return actOnKeyword(findKeyword(word), param, hasParam);
}

namespace {

// Every keyword but a property outside the font table's names.
[[gnu::noinline]] RtfResult actOnOtherKeyword(int row, int16_t param, bool hasParam) {
  if (Reader.fontTable == FONT_TABLE_NAMES) [[unlikely]]
    leaveFontNames(row);
  if (row < 0) {
    if (Reader.skipIfUnknown) Reader.destination = DEST_SKIP;
    Reader.skipIfUnknown = 0;
    return RTF_OK;
  }
  Reader.skipIfUnknown = 0;
  const KeywordEntry& entry = KEYWORD_TABLE[row];
  // Every row is of one of the four kinds, with a code its action knows (static_asserts above).
  switch (entry.kind) {
    case SET_PROPERTY:
      applyProperty(entry.code, entry.forceDefault || !hasParam ? entry.defaultValue : param);
      break;
    case EMIT_CHARACTER:
      return emitChar(static_cast<uint8_t>(entry.code));
    case CHANGE_DESTINATION:
      enterDestination(entry.code);
      break;
    case SPECIAL_ACTION:
      return applySpecial(entry.code);
  }
  return RTF_OK;
}

}  // namespace

// Most words are unknown ones or set a property: taken here, without the rest's work.
RtfResult actOnKeyword(int row, int16_t param, bool hasParam) {
  if (Reader.fontTable != FONT_TABLE_NAMES) [[likely]] {
    if (row < 0) {
      if (Reader.skipIfUnknown) Reader.destination = DEST_SKIP;
      Reader.skipIfUnknown = 0;
      return RTF_OK;
    }
    const KeywordEntry& entry = KEYWORD_TABLE[row];
    if (entry.kind == SET_PROPERTY) {
      Reader.skipIfUnknown = 0;
      applyProperty(entry.code, entry.forceDefault || !hasParam ? entry.defaultValue : param);
      return RTF_OK;
    }
  }
  return actOnOtherKeyword(row, param, hasParam);
}

void applyProperty(uint16_t id, int16_t value) {
  if (Reader.destination == DEST_SKIP) return;
  // Every field lies within its block, one or two bytes wide (static_asserts above).
  const PropertyEntry& entry = PROPERTY_TABLE[id];
  uint8_t* base = blockBase(entry.block);
  if (entry.width == 1) {
    base[entry.field] = static_cast<uint8_t>(value);
  } else {
    std::memcpy(base + entry.field, &value, sizeof value);
  }
}

void applyPlain() {
  Reader.charProps = CharProps{};
  Reader.font = FONT_DEFAULT;
  updateTextRoute();
}

void applyFont() {
  if (Reader.wordHasParam) Reader.font = fontNumber();
  updateTextRoute();
}

RtfResult applySpecial(uint16_t id) {
  // In a skipped group only \bin acts, so that its data is stepped over as data, and in the
  // font table the words that declare the fonts.
  if (Reader.destination == DEST_SKIP && id != SPECIAL_BIN) {
    if (Reader.fontTable) declareFont(id);
    return RTF_OK;
  }
  switch (id) {
    case SPECIAL_BIN:
      // A \bin without digits takes no data: a stale count could swallow the document.
      Reader.binaryRemaining = Reader.wordHasParam ? Reader.lastLongParam : 0;
      if (Reader.binaryRemaining > 0) Reader.mode = MODE_BINARY;
      return RTF_OK;
    case SPECIAL_HEX:
      Reader.mode = MODE_HEX;
      return RTF_OK;
    case SPECIAL_SKIP_IF_UNKNOWN:
      Reader.skipIfUnknown = 1;
      return RTF_OK;
    case SPECIAL_ANSI:
    case SPECIAL_PC:
    case SPECIAL_PCA:
    case SPECIAL_MAC:
      Reader.charset = CHARSET_OF_SPECIAL[id - SPECIAL_ANSI];
      return RTF_OK;
    case SPECIAL_CODE_PAGE:
      if (Reader.wordHasParam) Reader.charset = charsetOfCodePage(unsignedShortParam());
      return RTF_OK;
    case SPECIAL_UNICODE:
      return placeUnicodeWord();
    case SPECIAL_UNICODE_SKIP: {
      const int16_t items = Reader.wordHasParam ? shortParam() : int16_t{0};
      Reader.unicodeSkip = static_cast<uint8_t>(items < 0 ? 0 : items > 255 ? 255 : items);
      return RTF_OK;
    }
    case SPECIAL_PLAIN:
      applyPlain();
      return RTF_OK;
    case SPECIAL_CELL:
      endTableCell();
      return RTF_OK;
    case SPECIAL_ROW:
      endTableRow();
      return RTF_OK;
    case SPECIAL_FIELD:
      Reader.fieldResultSkipped = 0;
      return RTF_OK;
    case SPECIAL_FIELD_RESULT:
      // Only the result group of the field itself.
      if (Reader.fieldResultSkipped && Reader.groupDepth == Reader.fieldDepth + 1) {
        Reader.destination = DEST_SKIP;
      }
      Reader.fieldResultSkipped = 0;
      return RTF_OK;
    case SPECIAL_FONT_TABLE:
      Reader.destination = DEST_SKIP;
      Reader.fontTable = FONT_TABLE_NAMES;
      Reader.declaredFont = FONT_DEFAULT;
      Reader.fontNameLength = 0;
      updateTextRoute();
      return RTF_OK;
    case SPECIAL_FONT:
      applyFont();
      return RTF_OK;
    case SPECIAL_FONT_CHARSET:  // only in the font table
      return RTF_OK;
    case SPECIAL_DEFAULT_FONT:
      if (Reader.wordHasParam) Reader.defaultFont = fontNumber();
      updateTextRoute();
      return RTF_OK;
    case SPECIAL_KNOWN:
      return RTF_OK;
    // A picture inside an object or shape is that one's rendering, counted already.
    case SPECIAL_PICTURE:
      if (!Reader.inObject) noteLoss(LOSS_PICTURE);
      Reader.destination = DEST_SKIP;
      return RTF_OK;
    case SPECIAL_OBJECT:
      if (!Reader.inObject) noteLoss(LOSS_OBJECT);
      Reader.inObject = 1;
      return RTF_OK;
    case SPECIAL_ROW_DEFINITION:
      beginTableRow();
      return RTF_OK;
    case SPECIAL_NOTE_MARK:
      markNote();
      return RTF_OK;
    case SPECIAL_ENDNOTE:
      markEndnote();
      return RTF_OK;
    // A list label, and the paragraph's own: Word 97 and later write a \pn group for older
    // readers beside the \listtext, which must not number the paragraph a second time.
    case SPECIAL_LIST_LABEL:
    case SPECIAL_PN_TEXT:
      Reader.listLabel = 1;
      updateTextRoute();
      markParagraphLabel();
      return RTF_OK;
    case SPECIAL_PN_LEVEL_BODY:
    case SPECIAL_PN_LEVEL:
    case SPECIAL_PN_BULLET:
    case SPECIAL_PN_CONTINUE:
    case SPECIAL_PN_DECIMAL:
    case SPECIAL_PN_UPPER_LETTER:
    case SPECIAL_PN_LOWER_LETTER:
    case SPECIAL_PN_UPPER_ROMAN:
    case SPECIAL_PN_LOWER_ROMAN:
    case SPECIAL_PN_START:
      applyParagraphNumberWord(id);
      return RTF_OK;
  }
  return RTF_OK;
}

void noteFieldInstruction(uint8_t c) {
  FieldInstruction& in = Reader.instruction;
  if (in.stage == INSTRUCTION_DONE) return;
  const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  if (in.stage == INSTRUCTION_LEADING) {
    if (c == ' ' || c == '\t' || c == '\n') return;
    in.stage = INSTRUCTION_WORD;
  }
  if (!letter) {
    in.stage = INSTRUCTION_DONE;
    return;
  }
  if (in.length < INSTRUCTION_WORD_MAX) {
    in.word[in.length++] = static_cast<char>(c & ~0x20);  // upper case
  } else {
    in.length = INSTRUCTION_WORD_MAX + 1;
  }
}

RtfResult finishFieldInstruction() {
  const FieldInstruction& in = Reader.instruction;
  const std::string_view word(in.word, in.length <= INSTRUCTION_WORD_MAX ? in.length : 0);
  uint8_t marker;
  if (word == "PAGE") {
    marker = MARK_PAGE_NUMBER;
  } else if (word == "DATE") {
    marker = MARK_DATE;
  } else if (word == "TIME") {
    marker = MARK_TIME;
  } else {
    // The field's result stands for it.
    if (Reader.destination != DEST_SKIP) noteLoss(LOSS_FIELD);
    return RTF_OK;
  }
  Reader.fieldResultSkipped = 1;
  Reader.fieldDepth = Reader.groupDepth;
  return emitChar(marker);
}
