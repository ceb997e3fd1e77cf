#!/usr/bin/env bash
# Measures the calculator and prints the figures the README shows:
#  - scanning plus evaluating each benchmark line: wall time (Google Benchmark)
#    and instructions (callgrind, which repeats to the instruction);
#  - the whole process on each of five piped lines, beside /bin/true and bc:
#    instructions, as ratios to /bin/true taken in the same run;
#  - the whole process on the line 1+2*3 beside /bin/true, dc and bc: paired
#    wall times taken in turn within one run;
#  - the history file with 1,000 entries, in $TMPDIR: loading it, converting
#    every entry, adding a line (Google Benchmark).
# Wall time on shared machines wanders; compare the ratios, not the figures.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --workflow --preset bench >/dev/null
bin=build/bench
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# Instructions that callgrind counts for a command, with stdin from a file;
# options for callgrind may come before the command.
instructions() {
  local input=$1
  shift
  valgrind --tool=callgrind --callgrind-out-file="$scratch/out" "$@" <"$input" \
    2>&1 >/dev/null | sed -n 's/.*Collected : \([0-9]*\).*/\1/p'
}

echo "== Scanning plus evaluating one line: wall time"
"$bin/scan_evaluate_bench" --benchmark_min_time=0.5 2>/dev/null |
  sed -n "/^Benchmark/,\$p"

echo
echo "== Scanning plus evaluating one line: instructions"
for line in 0 1 2 3; do
  # line_cost reads no stdin.
  count=$(instructions /dev/null --toggle-collect='scanAndEvaluate*' "$bin/line_cost" "$line")
  name=$("$bin/line_cost" "$line" 2>&1)
  printf '%-50s %8s instructions\n' "$name" "$count"
done

echo
echo "== The whole process, one line piped in: instructions (ratio to /bin/true)"
# The five lines, each followed by its newline and the end of input. bc gets
# the same line with every bracket as '(' and ')', the only ones it knows.
printf '\n' >"$scratch/empty.txt"
printf '1+2*3\n' >"$scratch/short.txt"
printf 'a%.0s' $(seq 511) >"$scratch/letters.txt" && printf '\n' >>"$scratch/letters.txt"
printf '7%.0s' $(seq 511) >"$scratch/digits.txt" && printf '\n' >>"$scratch/digits.txt"
{ "$bin/line_cost" 3 --text && printf '\n'; } >"$scratch/dense.txt"
bc=$(command -v bc || true)
printf '%-34s %17s %10s %18s\n' line kestrune /bin/true bc
for row in "empty:empty" "1+2*3:short" "511 letters (no tokens):letters" \
           "511 digits:digits" "511 bytes, token-dense:dense"; do
  name=${row%%:*}
  input=$scratch/${row##*:}.txt
  tr '[]{}' '()()' <"$input" >"$scratch/bc-input.txt"
  base=$(instructions "$input" /bin/true)
  ours=$(instructions "$input" "$bin/kestrune")
  theirs=
  [ -n "$bc" ] && theirs=$(instructions "$scratch/bc-input.txt" "$bc")
  awk -v n="$name" -v k="$ours" -v t="$base" -v b="$theirs" 'BEGIN {
    peer = b == "" ? "(not installed)" : sprintf("%d (%.3f)", b, b / t)
    printf "%-34s %8d (%.3f) %10d %18s\n", n, k, k / t, t, peer
  }'
done

echo
echo "== The whole process, the line 1+2*3 piped in: paired wall time, 400 rounds each"
printf '1 2 3 * + p\n' >"$scratch/dc.txt"
"$bin/paired_wall" 400 "$scratch/short.txt" /bin/true "$bin/kestrune"
for peer in dc bc; do
  if command -v "$peer" >/dev/null; then
    input=$scratch/short.txt
    [ "$peer" = dc ] && input=$scratch/dc.txt
    "$bin/paired_wall" 400 "$input" /bin/true "$(command -v "$peer")" | tail -n 1
  fi
done

echo
echo "== The history file with 1,000 entries, in ${TMPDIR:-/tmp}: wall time"
"$bin/history_bench" --benchmark_min_time=0.5 2>/dev/null | sed -n "/^Benchmark/,\$p"
