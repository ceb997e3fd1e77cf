#!/usr/bin/env bash
# Measures the calculator and prints the figures the README shows:
#  - scanning plus evaluating each benchmark line: wall time (Google Benchmark)
#    and instructions (callgrind, which repeats to the instruction);
#  - the whole process on one piped line, beside /bin/true, dc and bc:
#    instructions, and paired wall times taken in turn within one run.
# Wall time on shared machines wanders; compare the ratios, not the figures.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --workflow --preset bench >/dev/null
bin=build/bench
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# Instructions that callgrind counts for a command, with stdin from a file.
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
for line in 0 1 2; do
  count=$(valgrind --tool=callgrind --toggle-collect='scanAndEvaluate*' \
            --callgrind-out-file="$scratch/out" "$bin/line_cost" "$line" 2>&1 |
          sed -n 's/.*Collected : \([0-9]*\).*/\1/p')
  name=$("$bin/line_cost" "$line" 2>&1)
  printf '%-50s %8s instructions\n' "$name" "$count"
done

echo
echo "== The whole process, the line 1+2*3 piped in: instructions"
printf '1+2*3\n' >"$scratch/kestrune.txt"
printf '1+2*3\n' >"$scratch/bc.txt"
printf '1 2 3 * + p\n' >"$scratch/dc.txt"
base=$(instructions "$scratch/kestrune.txt" /bin/true)
printf '%-12s %8s   ratio 1.00\n' "/bin/true" "$base"
for peer in kestrune dc bc; do
  case $peer in
    kestrune) command=$bin/kestrune ;;
    *) command=$(command -v "$peer" || true) ;;
  esac
  if [ -z "$command" ]; then
    printf '%-12s (not installed: apt-get install %s)\n' "$peer" "$peer"
    continue
  fi
  count=$(instructions "$scratch/$peer.txt" "$command")
  awk -v n="$peer" -v c="$count" -v b="$base" 'BEGIN { printf "%-12s %8d   ratio %.2f\n", n, c, c / b }'
done

echo
echo "== The whole process: paired wall time, 400 rounds each"
"$bin/paired_wall" 400 "$scratch/kestrune.txt" /bin/true "$bin/kestrune"
for peer in dc bc; do
  if command -v "$peer" >/dev/null; then
    "$bin/paired_wall" 400 "$scratch/$peer.txt" /bin/true "$(command -v "$peer")" | tail -n 1
  fi
done
