#!/usr/bin/env bash
# Speed and memory of the RTF to Memo conversion on word-processor-like RTF: the generator's
# (bench/gen_rtf.py) and LibreOffice's (bench/lo_formatted.rtf, formatted runs with a control
# word every eight bytes or so, and bench/lo_dense.rtf, three quarters control words, both
# written by LibreOffice 7.4 and scaled up by repeating their body, bench/scale_rtf.py):
#   1. kalven /r on 100 MB of each against cat of the same files, in one hyperfine run, with
#      the ratios;
#   2. the instructions per input byte (valgrind --tool=callgrind) of kalven /r on 10 MB of
#      each, the figure that machine load does not blur;
#   3. kalven /r against unrtf --text and pandoc -f rtf -t plain on 10 MB, with the ratios;
#   4. peak resident memory (/usr/bin/time -v) of kalven /r on 1 MB and 100 MB.
#
#   bench/rtf_to_doc.sh [build-dir]              (default: build; built here if need be)
#   BENCH_RUNS=20 PEER_RUNS=5 bench/rtf_to_doc.sh   more hyperfine runs (default 10 and 3)
#
# Needs python3, hyperfine, jq, valgrind and /usr/bin/time (Debian packages python3, hyperfine,
# jq, valgrind and time), and for step 3 unrtf and pandoc (skipped without them). Work files (about 800 MB) go to a
# fresh directory under ${TMPDIR:-/tmp} and are removed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
build="$(realpath -m "${1:-build}")"
gen="$(realpath bench/gen_rtf.py)"
scale="$(realpath bench/scale_rtf.py)"
lo_formatted="$(realpath bench/lo_formatted.rtf)"
lo_dense="$(realpath bench/lo_dense.rtf)"
source bench/instructions.sh
runs="${BENCH_RUNS:-10}"
peer_runs="${PEER_RUNS:-3}"

for tool in python3 hyperfine jq valgrind /usr/bin/time; do
  if ! command -v "$tool" >/dev/null; then
    echo "missing $tool: apt-get install -y python3 hyperfine jq valgrind time" >&2
    exit 1
  fi
done
peers=1
for tool in unrtf pandoc; do command -v "$tool" >/dev/null || peers=0; done
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null 2>&1
fi
if ! cmake --build "$build" --target kalven -j "$(nproc)" >/dev/null 2>&1; then
  echo "cannot build kalven in $build" >&2
  exit 1
fi
kalven="$build/kalven"

work="$(mktemp -d "${TMPDIR:-/tmp}/kalven-rtf-bench-XXXXXX")"
trap 'rm -rf "$work"' EXIT
cd "$work"

for size in 1M 10M 100M; do python3 "$gen" "$size" "in$size.rtf"; done
for size in 10M 100M; do
  python3 "$scale" "$lo_formatted" "$size" "lo-formatted$size.rtf"
  python3 "$scale" "$lo_dense" "$size" "lo-dense$size.rtf"
done
printf 'inputs: %s\n' "$(ls -l in*.rtf lo-*.rtf | awk '{printf "%s %s bytes; ", $9, $5}')"

# Mean seconds of the command at index $2 of a hyperfine JSON export $1.
mean() { jq ".results[$2].mean" "$1"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", a / b }'; }
ratio2() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

echo
echo "== 100 MB: kalven /r against cat, three inputs =="
hyperfine --warmup 2 --runs "$runs" --export-json cat.json \
  -n "cat generator" "cat in100M.rtf > cat100M.out" \
  -n "kalven /r generator" "$kalven /r in100M.rtf out100M.doc" \
  -n "cat lo-formatted" "cat lo-formatted100M.rtf > cat100M.out" \
  -n "kalven /r lo-formatted" "$kalven /r lo-formatted100M.rtf out100M.doc" \
  -n "cat lo-dense" "cat lo-dense100M.rtf > cat100M.out" \
  -n "kalven /r lo-dense" "$kalven /r lo-dense100M.rtf out100M.doc"
for i in 0 1 2; do
  name=$(jq -r ".results[$((2 * i + 1))].command" cat.json)
  printf '%s takes %sx the time of cat (target: within 2.5x)\n' "$name" \
    "$(ratio2 "$(mean cat.json $((2 * i + 1)))" "$(mean cat.json $((2 * i)))")"
done

echo
echo "== instructions per byte of kalven /r (callgrind), 10 MB =="
for input in in10M lo-formatted10M lo-dense10M; do
  printf '%-16s %s\n' "$input" "$(instructions_per_byte "$input.rtf" "$kalven" /r "$input.rtf" out10M.doc)"
done

if ((peers)); then
  echo
  echo "== 10 MB: kalven /r against unrtf --text and pandoc -f rtf -t plain =="
  hyperfine --warmup 1 --runs "$peer_runs" --export-json peers.json \
    "$kalven /r in10M.rtf out10M.doc" \
    "unrtf --text in10M.rtf > unrtf10M.txt" \
    "pandoc -f rtf -t plain in10M.rtf -o pandoc10M.txt"
  printf 'unrtf --text takes %sx the time of kalven /r (target: at least 100x)\n' \
    "$(ratio "$(mean peers.json 1)" "$(mean peers.json 0)")"
  printf 'pandoc -f rtf -t plain takes %sx the time of kalven /r (target: at least 100x)\n' \
    "$(ratio "$(mean peers.json 2)" "$(mean peers.json 0)")"
else
  echo
  echo "== unrtf or pandoc missing (apt-get install -y unrtf pandoc): no comparison with them =="
fi

echo
echo "== peak resident memory of kalven /r =="
peak() {
  /usr/bin/time -v -o time.txt "$kalven" /r "$1" out.doc >/dev/null
  awk -F': ' '/Maximum resident set size/ {print $2}' time.txt
}
small=$(peak in1M.rtf)
large=$(peak in100M.rtf)
printf '1 MB: %s KiB   100 MB: %s KiB   growth: %s KiB (targets: under 4096 KiB, growth under 512 KiB)\n' \
  "$small" "$large" "$((large - small))"
