#!/usr/bin/env bash
# cmake --install into a scratch prefix puts exactly the program, its manual
# page, the README and the licence where GNUInstallDirs says, and the installed
# program runs a piped line.
# Usage: install_test.sh CMAKE BUILD_DIR SOURCE_DIR
source "$(dirname "$0")/common.sh"
cmake=$1
build=$2
source_dir=$3
needs iconv

prefix=$scratch/prefix
"$cmake" --install "$build" --prefix "$prefix" >"$scratch/install.log" ||
  { cat "$scratch/install.log" >&2; fail "cmake --install failed"; }

printf '%s\n' bin/kestrune share/doc/kestrune/LICENSE share/doc/kestrune/README.md \
  share/doc/kestrune/copyright share/man/man1/kestrune.1 >"$scratch/expected-files"
(cd "$prefix" && find . -type f | sed 's|^\./||' | LC_ALL=C sort) >"$scratch/installed-files"
diff -u "$scratch/expected-files" "$scratch/installed-files" >&2 || fail "installed files differ"

[ -x "$prefix/bin/kestrune" ] || fail "the installed program is not executable"
expect_same_bytes "$source_dir/man/kestrune.1" "$prefix/share/man/man1/kestrune.1" "installed manual page"
expect_same_bytes "$source_dir/README.md" "$prefix/share/doc/kestrune/README.md" "installed README"
expect_same_bytes "$source_dir/LICENSE" "$prefix/share/doc/kestrune/LICENSE" "installed licence"
expect_same_bytes "$source_dir/LICENSE" "$prefix/share/doc/kestrune/copyright" "installed copyright file"
expect_runs_a_piped_line "$prefix/bin/kestrune"
echo "installs and runs"
