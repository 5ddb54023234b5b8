#!/usr/bin/env bash
# Speed and memory of the Memo-to-RTF conversion. Writes Memo documents that read like real
# writing (make_memo_doc: paragraphs, bold and underlined words, fields, outlines, about 1% of
# the bytes above 0x7F), then
#   - times `kalven /d` on a 100 MB document against `cat` of the same file, in one hyperfine
#     run, both writing a file beside the input, and prints the ratio;
#   - prints the peak resident memory (/usr/bin/time -v) of `kalven /d` for 1 MB and 100 MB;
#   - prints the instructions per input byte (valgrind --tool=callgrind) of `kalven /d` on a
#     10 MB document, the figure that machine load does not blur.
#
#   bench/doc_to_rtf.sh [build-dir]            (default: build; built here if need be)
#   BENCH_RUNS=20 bench/doc_to_rtf.sh          more hyperfine runs (default 10)
#
# Needs hyperfine and /usr/bin/time (Debian packages hyperfine and time), and valgrind for the
# instruction count. Work files (about 230 MB) go to a fresh directory under ${TMPDIR:-/tmp}
# and are removed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
build="$(realpath -m "${1:-build}")"
source bench/instructions.sh
runs="${BENCH_RUNS:-10}"

for tool in hyperfine /usr/bin/time; do
  if ! command -v "$tool" >/dev/null; then
    echo "missing $tool: apt-get install -y hyperfine time" >&2
    exit 1
  fi
done

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null 2>&1
fi
if ! cmake --build "$build" --target kalven make_memo_doc -j "$(nproc)" >/dev/null 2>&1; then
  echo "cannot build kalven and make_memo_doc in $build" >&2
  exit 1
fi
kalven="$build/kalven"

work="$(mktemp -d "${TMPDIR:-/tmp}/kalven-bench-XXXXXX")"
trap 'rm -rf "$work"' EXIT

"$build/make_memo_doc" 1000000 "$work/1mb.doc"
"$build/make_memo_doc" 10000000 "$work/10mb.doc"
"$build/make_memo_doc" 100000000 "$work/100mb.doc"

echo
echo "== time: kalven /d against cat, 100 MB document"
hyperfine --warmup 2 --runs "$runs" --export-csv "$work/times.csv" \
  --command-name cat "cat '$work/100mb.doc' > '$work/cat.out'" \
  --command-name "kalven /d" "'$kalven' /d '$work/100mb.doc' '$work/out.rtf'"
# CSV columns: command, mean, stddev, median, user, system, min, max (seconds).
awk -F, 'NR > 1 { mean[$1] = $2 }
  END { printf "\nkalven /d: %.1f ms, cat: %.1f ms, ratio %.2f\n",
        mean["kalven /d"] * 1000, mean["cat"] * 1000, mean["kalven /d"] / mean["cat"] }' \
  "$work/times.csv"

echo
echo "== peak resident memory of kalven /d"
for size in 1mb 100mb; do
  /usr/bin/time -v -o "$work/time.txt" "$kalven" /d "$work/$size.doc" "$work/out.rtf" >/dev/null
  awk -F': ' -v size="$size" '/Maximum resident set size/ {
    printf "%-6s %6d KiB (%.2f MiB)\n", size, $2, $2 / 1024 }' "$work/time.txt"
done

echo
echo "== instructions per byte of kalven /d (callgrind), 10 MB document"
echo "$(instructions_per_byte "$work/10mb.doc" "$kalven" /d "$work/10mb.doc" "$work/out.rtf")"
