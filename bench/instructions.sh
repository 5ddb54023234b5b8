# Sourced by the bench scripts: instructions_per_byte INPUT COMMAND... runs the command under
# valgrind's callgrind and prints the instructions it executed per byte of INPUT, with one
# decimal; where it ran more threads than one (the RTF reader reads large inputs ahead, the output
# is written by a thread of its own), the figure of its main thread, where the conversion's
# own work lies, follows in brackets. "-" where valgrind
# is missing (Debian package valgrind).
instructions_per_byte() {
  local input="$1"
  shift
  if ! command -v valgrind >/dev/null; then
    echo "-"
    return
  fi
  local out
  out="$(mktemp -d "${TMPDIR:-/tmp}/kalven-callgrind-XXXXXX")"
  valgrind --tool=callgrind --separate-threads=yes --callgrind-out-file="$out/cg" "$@" \
    >/dev/null 2>&1
  local bytes total main threads
  bytes="$(stat -c %s "$input")"
  # One file a thread (cg-01 the main thread's), or one file where there was one thread.
  threads=$(find "$out" -name 'cg-*' | wc -l)
  total=$(cat "$out"/cg* | awk '/^summary:/ { sum += $2 } END { print sum + 0 }')
  main=$(awk '/^summary:/ { print $2 }' "$out/cg-01" 2>/dev/null)
  rm -rf "$out"
  if [ "$threads" -gt 1 ]; then
    awk -v t="$total" -v m="$main" -v b="$bytes" 'BEGIN { printf "%.1f (%.1f)", t / b, m / b }'
  else
    awk -v t="$total" -v b="$bytes" 'BEGIN { printf "%.1f", t / b }'
  fi
}
