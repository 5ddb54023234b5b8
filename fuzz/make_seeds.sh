#!/usr/bin/env bash
# Writes the seed corpora: the small documents and RTF texts of the test fixtures, one file per
# case, plus (when a built kalven is given) the RTF that the Memo converter makes of each Memo
# seed. Run from anywhere: fuzz/make_seeds.sh [path/to/kalven]
# The corpora of the converters also hold the inputs the long fuzzing runs kept (named by the
# hash of their bytes, merged with -merge=1), so that short runs start from their coverage.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
kalven="${1:-}"
doc="$here/corpus/doc_to_rtf"
rtf="$here/corpus/rtf_to_doc"
trip="$here/corpus/round_trip"
mkdir -p "$doc" "$rtf" "$trip"

# Objects of a Memo document.
BON='\xFF\x04\x21\x03\xFF'; BOFF='\xFF\x04\x20\x03\xFF'
UON='\xFF\x04\x23\x03\xFF'; UOFF='\xFF\x04\x22\x03\xFF'
DATE='\xFF\x07\x40\x6E\x00\x07\x06\xFF'; TIME='\xFF\x07\x40\x6E\x01\x06\x06\xFF'
PGN='\xFF\x07\x40\x6E\x02\x04\x06\xFF'; PAGE='\xFF\x07\x40\x6E\x03\x0F\x06\xFF'
# settings with numbering style $1 and indent $2
settings() {
  printf '\xFF\x32\x00\x45\x4B\x08\x00\x59\x00\x00\x00\x00\x00'"$1"'\x00'"$2"'\x00\x00'
  for _ in $(seq 31); do printf '\x80'; done
  printf '\x31\xFF'
}
# page object of type $1 with text $2 (printf escapes) of $3 bytes
page() {
  printf '\xFF\x88'"$1"'\x00\x00'"$(printf '\\x%02X' "$3")"'\x00'"$2"
  for _ in $(seq $((128 - $3))); do printf '\x00'; done
  printf '\x87\xFF'
}
# outline object: level $1, then counters (printf escapes), padded to 14 bytes
outline() { printf '\xFF\x0E\x10'"$1$2"; head -c $((9 - $3)) /dev/zero; printf '\x0D\xFF'; }

# name, then the bytes; written to the Memo corpus and, with "both", to the round trip one too
memo() {
  local name="$1" where="$2"
  shift 2
  { for part in "$@"; do if [[ "$part" == @* ]]; then "${part#@}"; else printf "$part"; fi; done; } \
    >"$doc/$name"
  if [[ "$where" == both ]]; then cp "$doc/$name" "$trip/$name"; fi
}
header_page() { page '\x01' 'Page '"$PGN" 13; }
footer_date() { page '\x02' "$DATE"' at '"$TIME" 20; }
header_braces() { page '\x01' '{\\}\xE9' 4; }
preamble() { settings '\x01' '\x03'; page '\x01' '' 0; page '\x02' '' 0; }
legal() { settings '\x01' '\x03'; }
outline_style() { settings '\x02' '\x05'; }
levels() { for l in 0 1 2 3 4 5 6 7 8; do outline "\\x0$l" "$(printf '\\x%02X' $(seq 0 $l))" $((l + 1)); printf 'item\r\n'; done; }
level_ends() { outline '\xFF' '' 0; printf 'end\r\n'; outline '\x09' '\x00' 1; printf 'nine\r\n'; }
roman_end() { outline '\x00' '\x0B' 1; printf 'XII\r\n'; outline '\x00' '\x0C' 1; printf 'XIII\r\n'; outline '\x04' '\x00\x00\x00\x00\x63' 5; printf 'big\r\n'; }

memo empty both ''
memo paragraphs both 'AB\r\nC\r\n\tx\r\n\r\n'
memo bold both "${BON}x${BOFF} ${UON}u${UOFF} ${BON}${UON}bu${BOFF}${UOFF}"
memo fields both "${DATE} ${TIME} ${PGN}${PAGE}x"
memo header_footer both @header_page @footer_date 'body\r\n'
memo header_braces both @header_braces 'a{b}c\\d'
memo written_by_us both @preamble "${BON}bold${BOFF}\r\nplain {x} \\\\ \xE9\x80\xFE\t${PAGE}"
memo every_byte both "$(for b in $(seq 0 254); do [[ $b == 10 || $b == 13 ]] || printf '\\x%02X' "$b"; done)"
memo legal_outline doc @legal @levels @level_ends
memo outline_style doc @outline_style @levels @level_ends @roman_end
memo unknown_objects doc '\xFF\x04\x77\x03\xFFa\xFF\x07\x40\x6E\x09\x00\x06\xFFb'
memo tiny_objects doc 'a\xFF\x00b\xFF\x01c'
memo cut_object doc "text${BON}x"'\xFF\x07\x40\x6E'
memo cut_header doc '\xFF\x88\x01\x00\x00\x05\x00Page '
memo single_marker doc '\xFF'

rtfseed() { printf '%s' "$2" >"$rtf/$1"; }
rtfseed bold_par '{\rtf1\ansi {\b bold}\par plain}'
rtfseed empty_doc '{\rtf1}'
rtfseed header_footer '{\rtf1{\header Page \chpgn}{\footer \chdate}body}'
rtfseed fields '{\rtf1 \chdate\chtime\chpgn\page x{\header a\page b}}'
rtfseed bold_changes '{\rtf1{\b}x{\b \chdate}x\b1 y\b2 z\b0 w\ul-1 u\ul0}'
rtfseed high_bytes '{\rtf1\pc \'"'"'ff\'"'"'e9}{\ansi \'"'"'a0\'"'"'e9 '$'\xE9''}{\mac\'"'"'80}{\pca\'"'"'81}'
rtfseed skipped '{\rtf1{\fonttbl{\f0\fnil default;}}{\stylesheet{s}}{\info{\title t}}{\pict\bin4 {}{} x}y}'
rtfseed star '{\rtf1{\*\xyz text}{\*\header text}{\* a \unknown b}{\header {\fonttbl x} y}{\fonttbl {\header x}}}'
rtfseed delimiters '{\rtf1\par  x\par\tab\li720x\li-720 \b-x\li70000 \margl99999999999999999999999 q}'
rtfseed hex_escapes '{\rtf1\'"'"'4'$'\r\n''1\'"'"'4{}1}\'"'"'4g'
rtfseed binary '{\rtf1\bin3 }{x\bin0}'
rtfseed eof_byte '{\rtf1 a'$'\x1a''b}'
rtfseed unmatched '}'
rtfseed unclosed '{\b x'
rtfseed trailing_backslash '{\rtf1 x\'
rtfseed trailing_minus '\li-'
rtfseed symbols '{\rtf1\{\}\\\ldblquote q\rdblquote\'$'\n''\'$'\r''}'
rtfseed long_word '{\rtf1\abcdefghijklmnopqrstuvwxyzabcdefghij12345678901234567890123 x}'
rtfseed long_header '{\rtf1{\header 0123456789012345678901234567890123456789012345678901234567890123456789\chpgn\chdate\chtime}}'
rtfseed properties '{\rtf1\sbkpage7\pgnstart5\qc9\cols2\paperw12240\landscape\facingp\pgnucrm\pgnx5\ri-3\fi4\i}'
rtfseed bin_big '{\rtf1\li2147483647 \bin text}'
rtfseed code_pages '{\rtf1\ansi\ansicpg1252 \'"'"'93q\'"'"'94 '$'\x93\xE9''{\ansicpg437\'"'"'9b}{\mac\'"'"'d2}{\ansicpg932\'"'"'82\'"'"'a0}}'
rtfseed fonts '{\rtf1\ansi\ansicpg932\deff1{\fonttbl{\f0\fcharset128 M;}{\f1\fcharset0 T;}\f2\fcharset77 A;\f31506\fcharset255 B;}\'"'"'e9{\f0\'"'"'e9}\f2\'"'"'8e\plain\f31506 '$'\x82''\f40000\'"'"'e9{\header\f0 x\'"'"'e9}}'
rtfseed unicode '{\rtf1\uc2 caf\u233\'"'"'e9\'"'"'e9{\uc0\u29305 }\u-257 x\u8364?\u233\bin2 ..{\u8212 a}}'
rtfseed symbols_plain '{\rtf1\b x\plain y\lquote\rquote\emdash\endash\_\bullet\~\enspace\zwj{\v hidden\par}\uldb u\ulnone n\line}'
rtfseed table '{\rtf1 A\cell\cell B\par\cell\row C\nestcell D\nestcell\nestrow{\header x\cell y\par}}'
rtfseed fields_instr '{\rtf1{\field{\*\fldinst { page \\* MERGEFORMAT }}{\fldrslt 3}}{\field{\*\fldinst DATE}{\fldrslt \chdate }}{\field{\*\fldinst X}{\fldrslt y}}{\header a{\field{\*\fldinst TIME}{\fldrslt 1}}\par b\par}}'

if [[ -n "$kalven" ]]; then
  for f in "$doc"/*; do
    out="$rtf/from_memo_$(basename "$f")"
    "$kalven" /d "$f" "$out" >/dev/null || true
  done
fi

# Key scripts: list file length, picker behaviour, list file, then one event per byte (taps of
# F1-F10 0x00-0x09, Esc 0x0A, Enter 0x0B, Tab 0x0C, Backspace 0x0D, Up 0x0E, Down 0x0F,
# Left 0x10, Right 0x11, Alt 0x12, Menu 0x13, Del 0x14, Home 0x15, End 0x16, the letters
# c d r q h a 0x17-0x1C and C D R Q H A 0x1D-0x22, x 0x23, * 0x24, . 0x25, 1 0x26, e acute
# 0x27; presses 0xA0 + the same; 0xC0 releases; 0xD0-0xD7 type a.doc, b.rtf, *, new.rtf,
# new.doc, "a.doc ", c.doc, c.rtf; c.doc and c.rtf hold bad content).
menu="$here/corpus/menu"
mkdir -p "$menu"
keys() { printf "$2" >"$menu/$1"; }
keys help '\x00\x00\x00\x08'
keys about_by_menu '\x00\x00\x13\x1b\x1c\x23'
keys doc_to_rtf '\x00\x00\x01\xD0\x0B\xD3\x0B'
keys rtf_to_doc '\x00\x00\x02\xD1\x0B\xD4\x0B'
keys convert_menu '\x00\x00\x13\x17\x18\xD0\x0B\xD3\x0B\x12\x11\x11\x0F\x0B\x08'
keys picked '\x07\x00a.doc\r\n\x01\xD2\x0B\xD3\x0B'
keys picked_both '\x0B\x00b.rtf\r\nrest\x02\xD2\x0B\xD2\x0B'
keys pick_fails '\x00\x01\x01\xD2\x0B\xD3\x0B\x08'
keys pick_leaves_nothing '\x00\x02\x02\xD2\x0B\xD4\x0B\x08'
keys quit_by_esc '\x00\x00\x0A'
keys quit_by_menu '\x00\x00\x12\x1a'
keys quit_by_f8 '\x00\x00\x07'
keys dialog_focus '\x00\x00\x01\x23\x0C\x23\x0C\x0C\x0C\x0D\x0D\x0D\x23\x0C\x0C\x0B'
keys full_field '\x00\x00\x01\x23\x23\x23\x23\x23\x23\x23\x23\x23\x23\x23\x23\x23\x23\x23\x23\x23\x23\x23\x23\x23\x23\x23\x23\x23\x27\x0D\x14\x0E\x09'
keys unknown_names '\x00\x00\x01\x23\x0B\x23\x0B\x08'
keys same_file '\x00\x00\x01\xD0\x0B\xD0\x0B\x08'
keys held_esc '\x00\x00\x01\xAA\xC0\x08'
keys menu_walk '\x00\x00\x13\x0F\x0F\x0E\x11\x11\x11\x10\x0F\x0B\x13\x0A'
keys bad_doc '\x00\x00\x01\xD6\x0B\xD3\x0B\x08\x08'
keys bad_rtf '\x00\x00\x02\xD7\x0B\xD4\x0B\x08\x08'
