# Sourced by the install and package tests: a scratch folder that goes away,
# failures that say what differed, and ctest's code for a test that cannot run.
set -euo pipefail

SKIPPED=77

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

needs() {
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "skipped: no $tool here"; exit "$SKIPPED"; }
  done
}

scratch=$(mktemp -d "${TMPDIR:-/tmp}/kestrune-test.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# Fails unless the two files hold the same bytes; shows both as text when not.
expect_same_bytes() {
  local expected=$1 actual=$2 what=$3
  if ! cmp -s "$expected" "$actual"; then
    echo "--- expected ($what)" >&2; od -c "$expected" | head -40 >&2
    echo "--- actual" >&2; od -c "$actual" | head -40 >&2
    fail "$what differs"
  fi
}

# The whole output of one piped line, 1+2*3, as GBK bytes.
expected_piped_output() {
  printf '%s\n' \
    'Kestrune表达式计算器  Ver1.0' \
    '官网：https://kestrune.example/' \
    '请输入你的表达式（要求表达式要正确）：' \
    '' \
    '原算式：1+2*3' \
    '' \
    '处理后算式：1+2*3' \
    '计算结果：7' \
    '按R结束...' | iconv -f UTF-8 -t GBK
}

# Runs `program` with 1+2*3 piped in and checks its whole output and status.
expect_runs_a_piped_line() {
  local program=$1
  expected_piped_output >"$scratch/expected"
  local status=0
  printf '1+2*3\n' | "$program" >"$scratch/actual" || status=$?
  [ "$status" -eq 0 ] || fail "$program ended with status $status"
  expect_same_bytes "$scratch/expected" "$scratch/actual" "output of $program"
}
