#!/usr/bin/env bash
# Runs every libFuzzer target of a KALVEN_FUZZ build for a bounded time, from its seed corpus,
# its regression inputs and (for the RTF reader) the word-processor samples beside the
# repository. Fails when any target finds a crash, a leak, a time-out, an out-of-memory or a
# sanitizer report; the input that caused it is printed in hex and kept under the work
# directory, to be added to fuzz/regressions/<target>/ with its fix.
#
#   fuzz/run.sh BUILD_DIR [SECONDS_PER_TARGET] [TARGETS...]
#   FUZZ_PARALLEL=n     targets run side by side (default: the number of cores, at most 4)
#   FUZZ_PROCESSES=n    processes per target, sharing its corpus (default 1), for long runs
#   FUZZ_WORK=dir       where corpora, logs and artifacts go (default: a fresh temporary dir);
#                       a directory of an earlier run goes on from the corpora it holds
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(realpath "${1:?usage: fuzz/run.sh BUILD_DIR [SECONDS] [TARGETS...]}")"
seconds="${2:-60}"
shift $(($# >= 2 ? 2 : $#))
targets=("$@")
if ((${#targets[@]} == 0)); then
  for binary in "$build"/fuzz_*; do [[ -x "$binary" ]] && targets+=("${binary##*/fuzz_}"); done
fi
((${#targets[@]})) || { echo "fuzz: no fuzz_* programs in $build"; exit 1; }
parallel="${FUZZ_PARALLEL:-$(nproc)}"
((parallel > 4)) && parallel=4
processes="${FUZZ_PROCESSES:-1}"
work="${FUZZ_WORK:-$(mktemp -d "${TMPDIR:-/tmp}/kalven-fuzz-XXXXXX")}"
mkdir -p "$work"
samples="$here/../../shared/interop-rtf-samples/corpus"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:allocator_may_return_null=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

# Per target: its dictionary, the longest input tried, and extra seed directories.
options() {
  case "$1" in
    doc_to_rtf | round_trip) echo "-dict=$here/memo.dict -max_len=4096" ;;
    rtf_to_doc) echo "-dict=$here/rtf.dict -max_len=16384" ;;
    menu) echo "-max_len=512" ;;
  esac
}

run_target() {
  local target="$1"
  local binary="$build/fuzz_$target"
  local corpus="$work/corpus-$target"
  mkdir -p "$corpus" "$work/artifacts"
  local seeds=("$here/corpus/$target")
  [[ -d "$here/regressions/$target" ]] && seeds+=("$here/regressions/$target")
  [[ "$target" == rtf_to_doc && -d "$samples" ]] && seeds+=("$(realpath "$samples")")
  local status=0 p
  local pids=()
  for ((p = 1; p <= processes; p++)); do
    # shellcheck disable=SC2046
    "$binary" $(options "$target") -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2560 \
      -print_final_stats=1 -artifact_prefix="$work/artifacts/$target-" \
      "$corpus" "${seeds[@]}" >"$work/$target.$p.log" 2>&1 &
    pids+=($!)
  done
  for p in "${pids[@]}"; do wait "$p" || status=$?; done
  local final runs
  final=$(cat "$work/$target".*.log | grep -aE '^#[0-9]+[[:space:]]+DONE' | tail -1)
  runs=$(cat "$work/$target".*.log | awk '/stat::number_of_executed_units/ {n += $NF} END {print n + 0}')
  printf 'fuzz %-11s status %d  %d processes, %d runs in all; last: %s\n' "$target" "$status" \
    "$processes" "$runs" "${final:-(no DONE line)}"
  return $status
}

for target in "${targets[@]}"; do
  if [[ ! -x "$build/fuzz_$target" ]]; then
    echo "fuzz: $build/fuzz_$target is missing (configure with -DKALVEN_FUZZ=ON and build it)"
    exit 1
  fi
done

failed=0
pids=()
names=()
for target in "${targets[@]}"; do
  run_target "$target" &
  pids+=($!)
  names+=("$target")
  while (($(jobs -rp | wc -l) >= parallel)); do wait -n; done
done
for i in "${!pids[@]}"; do
  if ! wait "${pids[$i]}"; then
    failed=1
    echo "fuzz: ${names[$i]} failed; the end of its log:"
    cat "$work/${names[$i]}".*.log | grep -avE '^#[0-9]+[[:space:]]' | tail -40
  fi
done

shopt -s nullglob
for artifact in "$work"/artifacts/*; do
  failed=1
  echo "fuzz: input kept as $artifact ($(stat -c %s "$artifact") bytes):"
  head -c 1024 "$artifact" | od -A x -t x1z -v | head -66
done
if ((failed)); then
  echo "fuzz: FAILED (work directory $work)"
  exit 1
fi
echo "fuzz: ${#targets[@]} targets ran ${seconds}s each without a finding"
[[ -n "${FUZZ_WORK:-}" ]] || rm -rf "$work"
