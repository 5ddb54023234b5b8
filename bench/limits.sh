#!/usr/bin/env bash
# The limits that take too long or too much disk for a test: deep nesting, inputs of gigabytes,
# and the peak memory of both conversions from 1 MB to 1 GB of input. Every row prints what
# the program said, its exit status, the wall time and the peak resident memory (from
# /usr/bin/time -v).
#
#   bench/limits.sh [path/to/kalven]        (default: build/kalven)
#   LIMITS_ROWS="braces memory" bench/limits.sh   runs only the rows named
#   LIMITS_MAX_MB=100 bench/limits.sh             stops the memory series at 100 copies (MiB)
#   LIMITS_DEEP_MB=10 bench/limits.sh             nesting series of 10 MB (default 100)
#
# The nesting series (rows deep_*) feeds LIMITS_DEEP_MB of: '{'; '{\b{\b0' repeated (every
# group saves another state); '{' followed by as many '}'; random nesting (bench/gen_nesting.py)
# whose depth wanders, and one that keeps getting deeper. Every row stays under 16 MiB.
#
# Work files go to a fresh directory under ${TMPDIR:-/tmp} (about 3 GB at the peak, for the
# 1 GB inputs and the staging file of the RTF conversion) and are removed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
kalven="$(realpath "${1:-build/kalven}")"
rows="${LIMITS_ROWS:-braces braces_limited braces_closed deep_braces deep_alternating deep_closed deep_random deep_drift bin big2g memory}"
max_mb="${LIMITS_MAX_MB:-1024}"
deep_mb="${LIMITS_DEEP_MB:-100}"
gen_nesting="$(realpath bench/gen_nesting.py)"
work="$(mktemp -d "${TMPDIR:-/tmp}/kalven-limits-XXXXXX")"
trap 'rm -rf "$work"' EXIT
cd "$work"

# Runs kalven with the arguments; prints one line: status, seconds, peak KiB, first message.
measure() {
  local label="$1"
  shift
  local status=0
  /usr/bin/time -v -o time.txt "$kalven" "$@" >console.txt 2>&1 || status=$?
  local secs kib message
  secs=$(awk -F': ' '/Elapsed \(wall clock\)/ {print $2}' time.txt)
  kib=$(awk -F': ' '/Maximum resident set size/ {print $2}' time.txt)
  message=$(tr -s '\n' ' ' <console.txt | cut -c1-90)
  printf '%-34s status %-3s %10s  %8s KiB  %s\n' "$label" "$status" "$secs" "$kib" "$message"
}

has_row() { [[ " $rows " == *" $1 "* ]]; }

# Every RTF input begins with {\rtf1, as the program asks of an RTF file; that brace opens the
# first of the groups.
rtf_start() { printf '{\\rtf1 '; }

# Ten million opening braces, never closed.
if has_row braces; then
  { rtf_start; head -c 9999999 /dev/zero | tr '\0' '{'; } >braces.rtf
  measure "10M '{' (RTF to Memo)" /r braces.rtf braces.doc
  printf '%-34s %s bytes written\n' "" "$(stat -c %s braces.doc)"
  rm -f braces.rtf braces.doc
fi

# 20 million groups with the address space limited to 1 GiB: they fit in one counted record.
if has_row braces_limited; then
  { rtf_start; head -c 19999999 /dev/zero | tr '\0' '{'; } >braces.rtf
  (
    ulimit -v 1048576
    measure "20M '{' within 1 GiB (ulimit -v)" /r braces.rtf braces.doc
  )
  printf '%-34s %s bytes written\n' "" "$(stat -c %s braces.doc)"
  rm -f braces.rtf braces.doc
fi

# The same depth, closed again: the count goes up and back down.
if has_row braces_closed; then
  { rtf_start; head -c 9999999 /dev/zero | tr '\0' '{'; printf 'x'; head -c 10000000 /dev/zero | tr '\0' '}'; } \
    >nested.rtf
  measure "10M '{' x 10M '}' (RTF to Memo)" /r nested.rtf nested.doc
  printf '%-34s %s bytes written\n' "" "$(stat -c %s nested.doc)"
  rm -f nested.rtf nested.doc
fi

# The nesting series: deep_mb MiB of each kind.
deep_bytes=$((deep_mb * 1048576))
deep_row() {
  local label="$1"
  measure "$label" /r deep.rtf deep.doc
  printf '%-34s %s bytes written\n' "" "$(stat -c %s deep.doc)"
  rm -f deep.rtf deep.doc
}
if has_row deep_braces; then
  { rtf_start; head -c "$((deep_bytes - 1))" /dev/zero | tr '\0' '{'; } >deep.rtf
  deep_row "${deep_mb} MiB of '{'"
fi
if has_row deep_alternating; then
  (
    set +o pipefail
    { rtf_start; yes '{\b{\b0' | tr -d '\n' | head -c "$deep_bytes"; } >deep.rtf
  )
  deep_row "${deep_mb} MiB of '{\b{\b0'"
fi
if has_row deep_closed; then
  { rtf_start; head -c "$((deep_bytes - 1))" /dev/zero | tr '\0' '{'; printf 'x'; head -c "$deep_bytes" /dev/zero | tr '\0' '}'; } \
    >deep.rtf
  deep_row "${deep_mb} MiB '{', 'x', as many '}'"
fi
if has_row deep_random; then
  python3 "$gen_nesting" "$deep_bytes" nesting.rtf
  { rtf_start; cat nesting.rtf; } >deep.rtf
  rm -f nesting.rtf
  deep_row "${deep_mb} MiB random nesting"
fi
if has_row deep_drift; then
  python3 "$gen_nesting" "$deep_bytes" nesting.rtf 60
  { rtf_start; cat nesting.rtf; } >deep.rtf
  rm -f nesting.rtf
  deep_row "${deep_mb} MiB nesting ever deeper"
fi

# \bin with a count of 2^31-1 in front of 100 MB: everything after it is data, to the end.
if has_row bin; then
  { printf '{\\rtf1 \\bin2147483647 '; head -c 104857600 /dev/zero | tr '\0' 'a'; } >bin.rtf
  measure "\\bin2147483647 + 100 MB" /r bin.rtf bin.doc
  printf '%-34s %s bytes written\n' "" "$(stat -c %s bin.doc)"
  rm -f bin.rtf bin.doc
fi

# 2 GB through a pipe, in both directions, the output to /dev/null.
if has_row big2g; then
  mkfifo big.pipe
  { rtf_start; yes '{\b bold} plain text \ul under\ul0  \'"'"'e9\par' | head -c 2147483648; } >big.pipe &
  measure "2 GB RTF through a pipe" /r big.pipe /dev/null
  wait
  truncate -s 2G sparse.doc
  measure "2 GB Memo (sparse, all 0x00)" /d sparse.doc /dev/null
  rm -f big.pipe sparse.doc
fi

# Peak resident memory against input size, both directions.
if has_row memory; then
  # About 1 MiB of RTF as a word processor writes it, and of Memo body with every body object
  # kind, in whole lines so that copies of it join up. The RTF's copies are of its body, inside
  # one document group (the document ends where its first group closes).
  printf '{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}{\\stylesheet{\\s0 Normal;}}' >start.rtf
  printf '{\\header Page \\chpgn}{\\footer \\chdate}\n' >>start.rtf
  head -n 9000 < <(yes '\pard\plain\f0\fs20 Some {\b bold} and {\ul underlined} text, caf\'"'"'e9 \tab x\par{\pict\wmetafile8 0123456789abcdef}') \
    >chunk.rtf
  doc_line="$(printf 'Some \xFF\x04\x21\x03\xFFbold\xFF\x04\x20\x03\xFF and \xFF\x04\x23\x03\xFFunder\xFF\x04\x22\x03\xFF text \xE9 {x} \\ \t\xFF\x07\x40\x6E\x01\x06\x06\xFF\xFF\x07\x40\x6E\x03\x0F\x06\xFF\r')"
  head -n 14500 < <(yes "$doc_line") >chunk.doc
  echo
  printf '%-7s %14s %9s %8s   %14s %9s %8s\n' "copies" "RTF bytes" "peak KiB" "secs" \
    "Memo bytes" "peak KiB" "secs"
  kib() { awk -F': ' '/Maximum resident set size/ {print $2}' "$1"; }
  secs() { awk -F': ' '/Elapsed \(wall clock\)/ {print $2}' "$1"; }
  for copies in 1 10 100 1024; do
    ((copies <= max_mb)) || break
    cat start.rtf >in.rtf
    : >in.doc
    for ((i = 0; i < copies; i++)); do cat chunk.rtf >>in.rtf; cat chunk.doc >>in.doc; done
    printf '}\n' >>in.rtf
    /usr/bin/time -v -o t1.txt "$kalven" /r in.rtf out.doc >/dev/null 2>&1 || true
    /usr/bin/time -v -o t2.txt "$kalven" /d in.doc out.rtf >/dev/null 2>&1 || true
    printf '%-7s %14s %9s %8s   %14s %9s %8s\n' "$copies" "$(stat -c %s in.rtf)" "$(kib t1.txt)" \
      "$(secs t1.txt)" "$(stat -c %s in.doc)" "$(kib t2.txt)" "$(secs t2.txt)"
    rm -f out.doc out.rtf
  done
  rm -f in.rtf in.doc start.rtf chunk.rtf chunk.doc
fi
