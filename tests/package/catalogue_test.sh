#!/usr/bin/env bash
# The catalogue's template holds exactly the messages the sources mark, and
# the Chinese catalogue translates every one of them, none fuzzy, with the
# same format directives.
# Usage: catalogue_test.sh SOURCE_DIR
source "$(dirname "$0")/common.sh"
source_dir=$1
needs xgettext msgcmp msgfmt

"$source_dir/po/update-template.sh" "$scratch/kestrune.pot" || fail "xgettext failed"
# The creation date is the only line that differs from run to run.
grep -v '^"POT-Creation-Date:' "$source_dir/po/kestrune.pot" >"$scratch/committed"
grep -v '^"POT-Creation-Date:' "$scratch/kestrune.pot" >"$scratch/made"
diff -u "$scratch/committed" "$scratch/made" >&2 ||
  fail "po/kestrune.pot is not what the sources mark: run po/update-template.sh"
msgcmp "$source_dir/po/zh_CN.po" "$source_dir/po/kestrune.pot" ||
  fail "po/zh_CN.po lacks a translation: run msgmerge and translate"
msgfmt --check --statistics -o /dev/null "$source_dir/po/zh_CN.po" 2>"$scratch/statistics" ||
  { cat "$scratch/statistics" >&2; fail "msgfmt --check finds fault with po/zh_CN.po"; }
! grep -qE 'fuzzy|untranslated' "$scratch/statistics" || { cat "$scratch/statistics" >&2; fail "po/zh_CN.po is not complete"; }
echo "the catalogues hold every message"
