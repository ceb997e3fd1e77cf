#!/usr/bin/env bash
# cmake --install --strip into a scratch prefix puts exactly the program,
# stripped, its compressed manual pages (English and Chinese), its Chinese
# catalogue, the README and the licence where GNUInstallDirs says, and the
# installed program runs a piped line and refuses a line in Chinese.
# Usage: install_test.sh CMAKE BUILD_DIR SOURCE_DIR VERSION
source "$(dirname "$0")/common.sh"
cmake=$1
build=$2
source_dir=$3
version=$4
needs iconv gzip readelf localedef

prefix=$scratch/prefix
"$cmake" --install "$build" --prefix "$prefix" --strip >"$scratch/install.log" ||
  { cat "$scratch/install.log" >&2; fail "cmake --install failed"; }

printf '%s\n' bin/kestrune share/doc/kestrune/LICENSE share/doc/kestrune/README.md \
  share/locale/zh_CN/LC_MESSAGES/kestrune.mo share/man/man1/kestrune.1.gz \
  share/man/zh_CN/man1/kestrune.1.gz >"$scratch/expected-files"
(cd "$prefix" && find . -type f | sed 's|^\./||' | LC_ALL=C sort) >"$scratch/installed-files"
diff -u "$scratch/expected-files" "$scratch/installed-files" >&2 || fail "installed files differ"

[ -x "$prefix/bin/kestrune" ] || fail "the installed program is not executable"
expect_stripped "$prefix/bin/kestrune"
expect_gzipped "$build/man/kestrune.1" "$prefix/share/man/man1/kestrune.1.gz" "installed manual page"
expect_gzipped "$build/man/zh_CN/kestrune.1" "$prefix/share/man/zh_CN/man1/kestrune.1.gz" \
  "installed Chinese manual page"
expect_same_bytes "$build/locale/zh_CN/LC_MESSAGES/kestrune.mo" \
  "$prefix/share/locale/zh_CN/LC_MESSAGES/kestrune.mo" "installed catalogue"
expect_same_bytes "$source_dir/README.md" "$prefix/share/doc/kestrune/README.md" "installed README"
expect_same_bytes "$source_dir/LICENSE" "$prefix/share/doc/kestrune/LICENSE" "installed licence"
expect_runs_a_piped_line "$prefix/bin/kestrune" "$version"
expect_refuses_in_chinese "$prefix/bin/kestrune" "$prefix/share/locale"
expect_chinese_page_found "$prefix/share/man"
echo "installs and runs"
