#!/usr/bin/env bash
# The manual page renders without a single warning, through man in an ASCII
# and in a UTF-8 locale, and through groff with every warning on.
# Usage: man_page_test.sh PAGE
source "$(dirname "$0")/common.sh"
page=$1
needs man groff

for locale in C C.UTF-8; do
  LC_ALL=$locale man --warnings -l "$page" >/dev/null 2>"$scratch/man-$locale" ||
    fail "man -l $page failed in $locale"
  [ ! -s "$scratch/man-$locale" ] || { cat "$scratch/man-$locale" >&2; fail "man warns in $locale"; }
done

groff -man -ww -z "$page" >"$scratch/groff" 2>&1 || fail "groff failed"
[ ! -s "$scratch/groff" ] || { cat "$scratch/groff" >&2; fail "groff warns"; }
echo "renders without warnings"
