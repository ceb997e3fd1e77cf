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

# The whole output of one piped line, 1+2*3, as GBK bytes, from the program
# of the given version.
expected_piped_output() {
  local version=$1
  printf '%s\n' \
    "Kestrune表达式计算器  Ver$version" \
    '官网：https://kestrune.example/' \
    '请输入你的表达式（要求表达式要正确）：' \
    '' \
    '原算式：1+2*3' \
    '' \
    '处理后算式：1+2*3' \
    '计算结果：7' \
    '按R结束...' | iconv -f UTF-8 -t GBK
}

# Runs `program` of version `version` with 1+2*3 piped in and checks its
# whole output and status.
expect_runs_a_piped_line() {
  local program=$1 version=$2
  expected_piped_output "$version" >"$scratch/expected"
  local status=0
  printf '1+2*3\n' | "$program" >"$scratch/actual" || status=$?
  [ "$status" -eq 0 ] || fail "$program ended with status $status"
  expect_same_bytes "$scratch/expected" "$scratch/actual" "output of $program"
}

# Fails unless the gzip file holds exactly the bytes of `expected`, compressed
# as Debian wants: at the best compression, with no name and no time stored.
expect_gzipped() {
  local expected=$1 gzipped=$2 what=$3
  # The header: magic, deflate, no flags (so no name), time 0, best compression.
  [ "$(od -An -tx1 -N9 "$gzipped" | tr -d ' \n')" = 1f8b08000000000002 ] ||
    fail "$what is not compressed with gzip -9n: $(od -An -tx1 -N10 "$gzipped")"
  gzip -dc "$gzipped" >"$scratch/gunzipped" || fail "$what does not decompress"
  expect_same_bytes "$expected" "$scratch/gunzipped" "$what"
}

# Fails unless the ELF program has no symbol table and no .comment section.
expect_stripped() {
  local program=$1
  local sections
  sections=$(readelf -SW "$program") || fail "readelf cannot read $program"
  ! grep -qE '\.(symtab|comment|debug_[a-z]+) ' <<<"$sections" ||
    fail "$program is not stripped: $(grep -oE '\.(symtab|comment|debug_[a-z]+) ' <<<"$sections" | tr '\n' ' ')"
}

# Makes the zh_CN.UTF-8 locale in $scratch/locales, for LOCPATH, once;
# false when localedef cannot (it may warn and still make it).
make_chinese_locale() {
  mkdir -p "$scratch/locales"
  [ -f "$scratch/locales/zh_CN.UTF-8/LC_CTYPE" ] ||
    localedef -i zh_CN -f UTF-8 "$scratch/locales/zh_CN.UTF-8" >/dev/null 2>&1 || true
  [ -f "$scratch/locales/zh_CN.UTF-8/LC_CTYPE" ]
}

# Runs `program` with an expression it refuses, in the zh_CN.UTF-8 locale
# (made here) and with its catalogue in `localedir`, and checks that the
# refusal is in Chinese.
expect_refuses_in_chinese() {
  local program=$1 localedir=$2
  make_chinese_locale || fail "localedef cannot make zh_CN.UTF-8"
  printf '%s\n' 'kestrune: 两个数相邻，中间缺少运算符' '  1 2' '    ^' >"$scratch/expected-refusal"
  local status=0
  LC_ALL=zh_CN.UTF-8 LANGUAGE= LOCPATH="$scratch/locales" KESTRUNE_LOCALEDIR="$localedir" \
    "$program" '1 2' 2>"$scratch/actual-refusal" || status=$?
  [ "$status" -eq 1 ] || fail "$program '1 2' ended with status $status"
  expect_same_bytes "$scratch/expected-refusal" "$scratch/actual-refusal" "Chinese refusal of $program"
}

# Fails unless man, given the manual pages under `manpath`, finds the
# Chinese page for man -L zh_CN; passes where there is no man to ask.
expect_chinese_page_found() {
  local manpath=$1
  command -v man >/dev/null || return 0
  [ "$(MANPATH="$manpath" man -L zh_CN -w kestrune)" = "$manpath/zh_CN/man1/kestrune.1.gz" ] ||
    fail "man -L zh_CN does not find the Chinese page: $(MANPATH="$manpath" man -L zh_CN -w kestrune 2>&1)"
}
