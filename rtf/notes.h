// Footnotes, endnotes and the list numbers of {\*\pn ...}: what the reader's keyword actions
// and character sink hand them, and the text they give.
//
// A note's mark (\chftn in the body) becomes its number where the note's kind is known: at a
// \ftnalt (an endnote) or the note's first character or its end (a footnote). Footnotes are
// numbered 1, 2, 3 and endnotes i, ii, iii, each in their order; the number stands in the body
// with the bold and underline of the place where the note begins. A note that follows no \chftn has
// its own mark, which stands in the RTF text, and no number. The notes' texts are kept
// (NOTE_STORE_SIZE bytes in all) and follow the body at its end, after one empty paragraph: the
// footnotes, then the endnotes, each beginning with its number and a space, each paragraph ending
// CR LF.
//
// A paragraph numbered by {\*\pn ...} without a {\pntext ...} or {\listtext ...} of its own gets
// its label where the \pn group closes: \pntxtb, the number (\pndec 1 2 3, \pnucltr A B C,
// \pnlcltr a b c, \pnucrm I II III, \pnlcrm i ii iii, from \pnstartN, default 1), \pntxta, and a
// tab; \pnlvlblt gives the bullet 0xFA and a tab, \pnlvlcont nothing. Each level (\pnlvlbody,
// \pnlvlN) counts its paragraphs; a \pnstart or another kind starts it again.
#pragma once
#include <cstddef>
#include <cstdint>

// The notes' texts are kept up to this size (about as many characters); a note that no longer
// fits is cut there, and the notes after it are left out.
inline constexpr size_t NOTE_STORE_SIZE = 1024 * 1024;

// Forgets every note and list number: the start of a parse.
void resetNotes();

// \chftn: in the body, the mark of the note that follows; elsewhere nothing.
void markNote();
// \footnote in the body: a note begins (Reader.destination is DEST_NOTE from here on).
void beginNote();
// \ftnalt: the note is an endnote, if nothing has shown it to be a footnote yet.
void markEndnote();
// A character or the end of the note while it has no kind: it is a footnote. Its number goes
// into the body.
void settleNoteKind();
// One character of the note; text: c is a character whatever its value (emitTextChar).
void addToNote(uint8_t c, bool text);
// The note's group has closed.
void endNote();
// After the parse: the notes' texts at the end of the body. Nothing when there are none.
void writeNotes();

// \pn: a paragraph number's group begins (Reader.destination is DEST_PN).
void beginParagraphNumber();
// The words of a \pn group; id is a SpecialId from SPECIAL_PN_LEVEL_BODY to SPECIAL_PN_START.
void applyParagraphNumberWord(uint16_t id);
// One character of \pntxtb (before) or \pntxta (after the number).
void addParagraphNumberText(uint8_t c, bool before);
// The \pn group has closed: the label, unless the paragraph has a \pntext or \listtext.
void endParagraphNumber();
// {\pntext ...} or {\listtext ...}: the paragraph's label stands in the RTF.
void markParagraphLabel();
// A paragraph end: the next paragraph has no label yet.
void endParagraphLabel();
