#!/usr/bin/env bash
# Measures the calculator as its users feel it, and checks that nothing grew:
#  - the whole process, one line piped in: paired wall time against /bin/true,
#    beside expr, bc and awk given the same line (median ratio and the middle
#    half of many pairs);
#  - scanning plus evaluating each benchmark line: wall time (Google Benchmark);
#  - instructions (callgrind, which repeats to the instruction), only as a
#    guard against a regression: the whole process on the empty line and on
#    the densest 511-byte line, as ratios to /bin/true, and the scan and
#    evaluation of each benchmark line;
#  - the history file with 1,000 entries, in $TMPDIR: loading it, converting
#    every entry, adding a line (Google Benchmark).
# Exits 1 when a figure is over its bound. Wall times on a shared machine
# wander; compare the ratios, each taken against the /bin/true of its pair.
#
#   bench/measure.sh [PAIRS]    (1000 pairs for each figure unless given)
set -euo pipefail
cd "$(dirname "$0")/.."
pairs=${1:-1000}

# What it needs, from Debian: installed when missing and we may, named
# otherwise.
needed=()
command -v valgrind >/dev/null || needed+=(valgrind)
[ -e /usr/include/benchmark/benchmark.h ] || needed+=(libbenchmark-dev)
command -v bc >/dev/null || needed+=(bc)
command -v awk >/dev/null || needed+=(mawk)
if [ ${#needed[@]} -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null; then
    apt-get install -y --no-install-recommends "${needed[@]}" >/dev/null
  else
    echo "measure.sh needs these Debian packages: ${needed[*]}" >&2
    exit 2
  fi
fi

cmake --workflow --preset bench >/dev/null
bin=build/bench
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
over=0

# Prints a figure and whether it is within its bound; counts those over it.
check() {
  local name=$1 value=$2 bound=$3
  if awk -v v="$value" -v b="$bound" 'BEGIN { exit !(v <= b) }'; then
    printf '%-58s %.3f (bound %s)\n' "$name" "$value" "$bound"
  else
    printf '%-58s %.3f OVER ITS BOUND %s\n' "$name" "$value" "$bound"
    over=$((over + 1))
  fi
}

# The lines, each as it is piped in (with its newline and the end of input),
# as bc reads it (every bracket as '(' and ')', the only ones it knows), as
# expr takes it (one argument for each token) and as an awk program.
printf '\n' >"$scratch/empty.txt"
printf '1+2*3\n' >"$scratch/short.txt"
{ "$bin/line_cost" 3 --text && printf '\n'; } >"$scratch/dense.txt"
for line in short dense; do
  tr '[]{}' '()()' <"$scratch/$line.txt" >"$scratch/$line-bc.txt"
done
# The tokens as expr's arguments, read into an array so that no '*' globs.
tokens() { read -ra exprArguments <<<"$(sed 's/[-+*/()]/ & /g' "$scratch/$1-bc.txt")"; }
awkProgram() { printf 'BEGIN { print %s }' "$(cat "$scratch/$1-bc.txt")"; }

pairedWall() { "$bin/paired_wall" "$pairs" "$@"; }

echo "== The whole process, one line piped in: paired wall time, $pairs pairs, ratio to /bin/true"
printf '%-24s' "empty: kestrune"; pairedWall "$scratch/empty.txt" "$bin/kestrune"
for line in short dense; do
  printf '%-24s' "$line: kestrune"
  result=$(pairedWall "$scratch/$line.txt" "$bin/kestrune")
  echo "$result"
  if [ "$line" = dense ]; then denseWall=$(awk '{ print $2 }' <<<"$result"); fi
  tokens "$line"
  printf '%-24s' "$line: expr"; pairedWall /dev/null "$(command -v expr)" "${exprArguments[@]}"
  printf '%-24s' "$line: bc"; pairedWall "$scratch/$line-bc.txt" "$(command -v bc)"
  printf '%-24s' "$line: awk"; pairedWall /dev/null "$(command -v awk)" "$(awkProgram "$line")"
done
printf '%-24s' "arguments: kestrune"; pairedWall /dev/null "$bin/kestrune" '1+2*3'

echo
echo "== Scanning plus evaluating one line: wall time"
"$bin/scan_evaluate_bench" --benchmark_min_time=0.5 2>/dev/null | sed -n "/^Benchmark/,\$p"

# Instructions that callgrind counts for a command, with stdin from a file;
# options for callgrind may come before the command.
instructions() {
  local input=$1
  shift
  valgrind --tool=callgrind --callgrind-out-file="$scratch/out" "$@" <"$input" \
    2>&1 >/dev/null | sed -n 's/.*Collected : \([0-9]*\).*/\1/p'
}

echo
echo "== Instructions, as a guard against a regression"
base=$(instructions "$scratch/empty.txt" /bin/true)
for row in "empty:empty:1.45" "1+2*3:short:" "densest 511 bytes:dense:1.75"; do
  IFS=: read -r name line bound <<<"$row"
  ours=$(instructions "$scratch/$line.txt" "$bin/kestrune")
  printf '%-58s %s against %s\n' "whole process, $name: instructions" "$ours" "$base"
  if [ -n "$bound" ]; then
    check "whole process, $name: ratio to /bin/true" "$(awk -v k="$ours" -v t="$base" 'BEGIN { print k / t }')" "$bound"
  fi
done
for line in 0 1 2 3; do
  # line_cost reads no stdin.
  count=$(instructions /dev/null --toggle-collect='scanAndEvaluate*' "$bin/line_cost" "$line")
  name=$("$bin/line_cost" "$line" 2>&1)
  printf '%-58s %s\n' "scan and evaluation, $name" "$count"
done

echo
echo "== The history file with 1,000 entries, in ${TMPDIR:-/tmp}: wall time"
"$bin/history_bench" --benchmark_min_time=0.5 2>/dev/null | sed -n "/^Benchmark/,\$p"
check "densest 511 bytes piped in: median paired wall time ratio" "$denseWall" 1.20
[ "$over" -eq 0 ]
