#!/usr/bin/env bash
# The manual page renders without a single warning, through man in an ASCII
# and in a UTF-8 locale, and through groff with every warning on. A page in
# UTF-8 (the Chinese one, whose readers have a UTF-8 locale) is rendered in
# UTF-8 only.
# Usage: man_page_test.sh PAGE [utf-8]
source "$(dirname "$0")/common.sh"
page=$1
encoding=${2:-ascii}
needs man groff preconv

if [ "$encoding" = utf-8 ]; then
  LC_ALL=C.UTF-8 man --warnings -l "$page" >/dev/null 2>"$scratch/man" || fail "man -l $page failed"
  [ ! -s "$scratch/man" ] || { cat "$scratch/man" >&2; fail "man warns"; }
  preconv -e UTF-8 "$page" | groff -man -Tutf8 -ww -z >"$scratch/groff" 2>&1 || fail "groff failed"
  [ ! -s "$scratch/groff" ] || { cat "$scratch/groff" >&2; fail "groff warns"; }
  echo "renders without warnings"
  exit 0
fi

for locale in C C.UTF-8; do
  LC_ALL=$locale man --warnings -l "$page" >/dev/null 2>"$scratch/man-$locale" ||
    fail "man -l $page failed in $locale"
  [ ! -s "$scratch/man-$locale" ] || { cat "$scratch/man-$locale" >&2; fail "man warns in $locale"; }
done

groff -man -ww -z "$page" >"$scratch/groff" 2>&1 || fail "groff failed"
[ ! -s "$scratch/groff" ] || { cat "$scratch/groff" >&2; fail "groff warns"; }
echo "renders without warnings"
