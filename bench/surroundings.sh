#!/usr/bin/env bash
# What the output holds after conversions that are stopped at random moments and conversions
# that write one name at once: the runs that take too long, and depend too much on timing, for
# a test. Every run must leave the old output byte for byte or the complete new one, and no
# temporary file (but after SIGKILL, which cannot be caught: then one, which is counted and
# removed).
#
#   bench/surroundings.sh [path/to/kalven]     (default: build/kalven)
#   SIGNAL_RUNS=800 CONCURRENT=16 ROUNDS=20 bench/surroundings.sh
#
# Signal runs: kalven /d of a 16 MB Memo document onto out.rtf (which holds an old document), a
# signal from SIGINT SIGTERM SIGHUP SIGQUIT SIGUSR1 SIGUSR2 SIGALRM SIGVTALRM SIGXCPU SIGKILL after
# a random wait of 0 to 1.5 times the conversion's own time, so that some land before the
# temporary file exists, most during the conversion, some around the rename and some after the
# end. Concurrency: CONCURRENT conversions of different documents onto one name at once, ROUNDS
# times; the name must hold one of the complete documents afterwards.
set -euo pipefail
cd "$(dirname "$0")/.."
kalven="$(realpath "${1:-build/kalven}")"
make_memo_doc="$(dirname "$kalven")/make_memo_doc"
signal_runs="${SIGNAL_RUNS:-800}"
concurrent="${CONCURRENT:-16}"
rounds="${ROUNDS:-20}"
work="$(mktemp -d "${TMPDIR:-/tmp}/kalven-surroundings-XXXXXX")"
trap 'rm -rf "$work"' EXIT
cd "$work"
ulimit -c 0
# Job control: programs started in the background get SIGINT and SIGQUIT as they are, instead of
# ignored (which the program would then keep ignoring).
set -m

"$make_memo_doc" 16000000 in.doc >/dev/null 2>&1
"$kalven" /d in.doc new.rtf >/dev/null
printf 'the old output\r\n' >old.rtf
start=$(date +%s%N)
"$kalven" /d in.doc timing.rtf >/dev/null
convert_ms=$((($(date +%s%N) - start) / 1000000))
rm -f timing.rtf
echo "one conversion of 16 MB: ${convert_ms} ms"

signals=(INT TERM HUP QUIT USR1 USR2 ALRM VTALRM XCPU KILL)
declare -A by_status=()
old_kept=0 new_in_place=0 leftovers=0 broken=0
started=$(date +%s)
for ((run = 1; run <= signal_runs; run++)); do
  cp old.rtf out.rtf
  signal=${signals[$((RANDOM % ${#signals[@]}))]}
  wait_ms=$((RANDOM % (convert_ms * 3 / 2 + 1)))
  "$kalven" /d in.doc out.rtf >/dev/null 2>&1 &
  pid=$!
  sleep "$(printf '0.%03d' "$wait_ms")" 2>/dev/null || sleep "$((wait_ms / 1000))"
  kill -s "$signal" "$pid" 2>/dev/null || true
  status=0
  { wait "$pid"; } 2>/dev/null || status=$?
  key="$signal:$status"
  by_status[$key]=$((${by_status[$key]:-0} + 1))
  if cmp -s out.rtf old.rtf; then
    old_kept=$((old_kept + 1))
  elif cmp -s out.rtf new.rtf; then
    new_in_place=$((new_in_place + 1))
    # The new output with a status of the signal would be a lie about it.
    if [ "$status" -gt 128 ] && [ "$signal" != KILL ]; then
      echo "run $run: SIG$signal after ${wait_ms} ms: the new output, but status $status"
      broken=$((broken + 1))
    fi
  else
    echo "run $run: SIG$signal after ${wait_ms} ms: out.rtf is neither the old nor the new document"
    broken=$((broken + 1))
  fi
  left=$(find . -maxdepth 1 -name '.out.rtf.kalven-*' | wc -l)
  if [ "$left" -gt 0 ]; then
    if [ "$signal" = KILL ] && [ "$left" = 1 ]; then
      leftovers=$((leftovers + 1))
    else
      echo "run $run: SIG$signal after ${wait_ms} ms left $left temporary files"
      broken=$((broken + 1))
    fi
    rm -f .out.rtf.kalven-*
  fi
done
echo "signal runs: $signal_runs in $(($(date +%s) - started)) s: old output kept $old_kept," \
  "new output in place $new_in_place, a temporary file after SIGKILL $leftovers, wrong $broken"
for key in $(printf '%s\n' "${!by_status[@]}" | sort); do
  printf '  SIG%-16s %s\n' "${key/:/ status }" "${by_status[$key]}"
done

# Concurrency: different documents, one name.
for ((i = 0; i < concurrent; i++)); do
  "$make_memo_doc" $((200000 + i * 50000)) "c$i.doc" >/dev/null 2>&1
  "$kalven" /d "c$i.doc" "c$i.rtf" >/dev/null
done
wrong_rounds=0
started=$(date +%s%N)
for ((round = 1; round <= rounds; round++)); do
  cp old.rtf same.rtf
  pids=()
  for ((i = 0; i < concurrent; i++)); do
    "$kalven" /d "c$i.doc" same.rtf >/dev/null 2>&1 &
    pids+=($!)
  done
  failed=0
  for pid in "${pids[@]}"; do wait "$pid" || failed=$((failed + 1)); done
  whole=0
  for ((i = 0; i < concurrent; i++)); do cmp -s same.rtf "c$i.rtf" && whole=1; done
  left=$(find . -maxdepth 1 -name '.same.rtf.kalven-*' | wc -l)
  if [ "$failed" != 0 ] || [ "$whole" != 1 ] || [ "$left" != 0 ]; then
    echo "round $round: $failed conversions failed, whole document: $whole, $left temporary files"
    wrong_rounds=$((wrong_rounds + 1))
  fi
done
echo "concurrency: $rounds rounds of $concurrent conversions onto one name in" \
  "$((($(date +%s%N) - started) / 1000000)) ms: wrong rounds $wrong_rounds"
[ "$broken" = 0 ] && [ "$wrong_rounds" = 0 ]
