#!/usr/bin/env bash
# Every example in the manual page, run as the page shows it with the built
# program first on the PATH, prints exactly what the page says it prints.
# A translated page names its examples' section, and its examples run in
# the zh_CN.UTF-8 locale (made here) with the catalogue in LOCALEDIR.
# Usage: man_example_test.sh PAGE PROGRAM_DIR [SECTION LOCALEDIR]
source "$(dirname "$0")/common.sh"
page=$1
program_dir=$2
section=${3:-EXAMPLES}
needs groff iconv preconv
if [ $# -ge 4 ]; then
  needs localedef
  make_chinese_locale || { echo "skipped: localedef cannot make zh_CN.UTF-8"; exit "$SKIPPED"; }
  export LC_ALL=zh_CN.UTF-8 LOCPATH=$scratch/locales KESTRUNE_LOCALEDIR=$4 LANGUAGE=
fi

# The page as a reader sees it, in UTF-8 and without bold or underlining.
preconv -e UTF-8 "$page" | groff -man -Tutf8 -P-cbou >"$scratch/rendered" 2>/dev/null || fail "groff failed"

# In the EXAMPLES section, each line "$ command" starts an example; its output
# is every following line indented at least as deeply, or empty, up to the
# next example or the text around them. Each goes to example.N.command and
# example.N.output.
awk -v into="$scratch/example" -v section="$section" '
  function finish() {
    if (count == 0) return
    while (kept > 0 && lines[kept] == "") kept--
    for (i = 1; i <= kept; i++) print lines[i] > (into "." count ".output")
    close(into "." count ".output")
    kept = 0
  }
  /^[^ ]/ { finish(); inside = ($0 == section); next }
  !inside { next }
  /^ +\$ / {
    finish()
    count++
    indent = index($0, "$") - 1
    command = substr($0, indent + 3)
    print command > (into "." count ".command")
    close(into "." count ".command")
    # An example that prints nothing still has its (empty) output file.
    printf "" > (into "." count ".output")
    close(into "." count ".output")
    collecting = 1
    next
  }
  collecting && $0 == "" { lines[++kept] = ""; next }
  collecting && substr($0, 1, indent) ~ /^ *$/ && length($0) > indent { lines[++kept] = substr($0, indent + 1); next }
  { finish(); collecting = 0 }
  END { finish() }
' "$scratch/rendered"

examples=$(find "$scratch" -name 'example.*.command' | wc -l)
[ "$examples" -gt 0 ] || fail "no example found in the $section section of $page"

PATH="$program_dir:$PATH"
[ "$(command -v kestrune)" = "$program_dir/kestrune" ] || fail "the built kestrune is not first on the PATH"
for ((n = 1; n <= examples; n++)); do
  command=$(cat "$scratch/example.$n.command")
  case $command in *kestrune*) ;; *) fail "example $n does not run kestrune: $command" ;; esac
  status=0
  sh -c "$command" >"$scratch/example.$n.actual" </dev/null || status=$?
  [ "$status" -eq 0 ] || fail "example $n ended with status $status: $command"
  if ! cmp -s "$scratch/example.$n.output" "$scratch/example.$n.actual"; then
    diff -u "$scratch/example.$n.output" "$scratch/example.$n.actual" >&2 || true
    fail "example $n prints something else than the page shows: $command"
  fi
done
echo "$examples examples match the program"
