#!/usr/bin/env bash
# Speed and memory of the RTF to Memo conversion on word-processor-like RTF (bench/gen_rtf.py):
#   1. kalven /r against cat on 100 MB, in one hyperfine run, with the ratio;
#   2. kalven /r against unrtf --text and pandoc -f rtf -t plain on 10 MB, with the ratios;
#   3. peak resident memory (/usr/bin/time -v) of kalven /r on 1 MB and 100 MB.
#
#   bench/rtf_to_doc.sh [build-dir]              (default: build; built here if need be)
#   BENCH_RUNS=20 PEER_RUNS=5 bench/rtf_to_doc.sh   more hyperfine runs (default 10 and 3)
#
# Needs python3, hyperfine, unrtf, pandoc, jq and /usr/bin/time (Debian packages python3,
# hyperfine, unrtf, pandoc, jq and time). Work files (about 350 MB) go to a fresh directory
# under ${TMPDIR:-/tmp} and are removed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
build="$(realpath -m "${1:-build}")"
gen="$(realpath bench/gen_rtf.py)"
runs="${BENCH_RUNS:-10}"
peer_runs="${PEER_RUNS:-3}"

for tool in python3 hyperfine unrtf pandoc jq /usr/bin/time; do
  if ! command -v "$tool" >/dev/null; then
    echo "missing $tool: apt-get install -y python3 hyperfine unrtf pandoc jq time" >&2
    exit 1
  fi
done
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null 2>&1
fi
cmake --build "$build" --target kalven -j "$(nproc)" >/dev/null 2>&1
kalven="$build/kalven"

work="$(mktemp -d "${TMPDIR:-/tmp}/kalven-rtf-bench-XXXXXX")"
trap 'rm -rf "$work"' EXIT
cd "$work"

for size in 1M 10M 100M; do python3 "$gen" "$size" "in$size.rtf"; done
printf 'inputs: %s\n' "$(ls -l in*.rtf | awk '{printf "%s %s bytes; ", $9, $5}')"

# Mean seconds of the command at index $2 of a hyperfine JSON export $1.
mean() { jq ".results[$2].mean" "$1"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", a / b }'; }

echo
echo "== 100 MB: kalven /r against cat =="
hyperfine --warmup 2 --runs "$runs" --export-json cat.json \
  "$kalven /r in100M.rtf out100M.doc" \
  "cat in100M.rtf > cat100M.out"
printf 'kalven /r takes %sx the time of cat (target: within 8x)\n' \
  "$(ratio "$(mean cat.json 0)" "$(mean cat.json 1)")"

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
