#!/usr/bin/env bash
# The Debian source package builds with dpkg-buildpackage, twice, and gives
# the same .deb files byte for byte: first from this tree, as the package
# workflow builds it, then as a build daemon does, from the source package
# that the first build made, unpacked in another folder, a minute later, in
# another time zone, locale and umask, and without its tests (the nocheck
# profile). lintian, pedantic, has nothing to say about the
# .changes; the build used the flags of dpkg-buildflags and no -Werror; the
# program has Debian's hardening; the package holds what `cmake --install`
# installs and Debian's own documents; installed with dpkg into a scratch root,
# it passes the autopkgtest script of debian/tests against that root.
# Usage: deb_test.sh SOURCE_DIR BUILD_DIR VERSION CMAKE
source "$(dirname "$0")/common.sh"
source_dir=$1
build=$2
version=$3
cmake=$4
needs dpkg dpkg-buildpackage dpkg-deb dh lintian git readelf iconv gzip localedef

arch=$(dpkg --print-architecture)
packages=(kestrune_${version}_$arch.deb kestrune-dbgsym_${version}_$arch.deb)
first=$scratch/first
second=$scratch/a-second-build-folder/further-down

"$source_dir/packaging/debian-packages.sh" "$source_dir" "$first" >/dev/null ||
  fail "dpkg-buildpackage failed"
lint_options=(--pedantic --display-info --display-experimental
  --fail-on error,warning,info,pedantic,experimental)
[ "$(id -u)" -ne 0 ] || lint_options+=(--allow-root)
lintian "${lint_options[@]}" "$first/kestrune_${version}_$arch.changes" \
  >"$scratch/lintian" 2>&1 &
lintian_run=$!
mkdir -p "$second"
dpkg-source --extract "$first/kestrune_$version.dsc" "$second/kestrune-$version" >"$scratch/extract.log" 2>&1 ||
  { cat "$scratch/extract.log" >&2; fail "dpkg-source cannot unpack the source package"; }
(cd "$second/kestrune-$version" && umask 0002 && export TZ=Asia/Shanghai LC_ALL=C.UTF-8 DEB_BUILD_OPTIONS=nocheck &&
  dpkg-buildpackage -us -uc -Jauto -Pnocheck >"$second/build.log" 2>&1) ||
  { tail -40 "$second/build.log" >&2; fail "dpkg-buildpackage -Pnocheck of the unpacked source failed"; }

# The source package that the second build makes again is the same too.
for package in "${packages[@]}" "kestrune_$version.dsc" "kestrune_$version.tar.xz"; do
  [ -f "$first/$package" ] || { ls "$first" >&2; fail "no $package"; }
  cmp -s "$first/$package" "$second/$package" ||
    fail "$package differs between the two builds: $(sha256sum "$first/$package" "$second/$package")"
  echo "built twice, the same: $(sha256sum "$first/$package" | cut -c1-64) $package"
done

# nocheck builds and runs no test; the first build ran the chosen ones.
! grep -qE 'tests/CMakeFiles/|/usr/bin/ctest ' "$second/build.log" || fail "the nocheck build built or ran tests"

# Every finding fails, the informational, pedantic and experimental ones too:
# each was cleared once and must not come back.
wait "$lintian_run" || { cat "$scratch/lintian" >&2; fail "lintian finds fault with the packages"; }
[ ! -s "$scratch/lintian" ] || { cat "$scratch/lintian" >&2; fail "lintian has something to say"; }

# The flags were dpkg-buildflags': optimised, with debug symbols for the
# -dbgsym package, fortified, with stack canaries, and with no -Werror but the
# format-security one Debian itself adds.
log=$first/build.log
compile=$(grep -E -- ' -c [^ ]*/frontend/main\.cpp$' "$log") || fail "no compile line for main.cpp in the build log"
for flag in -O2 -g -D_FORTIFY_SOURCE=2 -fstack-protector-strong -Werror=format-security -Wall -Wextra; do
  [[ " $compile " == *" $flag "* ]] || fail "main.cpp was compiled without $flag: $compile"
done
! grep -E -- ' -Werror( |$)' "$log" >/dev/null || fail "the build used -Werror: $(grep -m1 -E -- ' -Werror( |$)' "$log")"
link=$(grep -E -- ' -o (\.\./)?kestrune ' "$log") || fail "no link line for kestrune in the build log"
[[ $link == *"-Wl,-z,relro"* && $link == *"-Wl,-z,now"* ]] || fail "kestrune was linked without full RELRO: $link"
grep -q 'ctest .*--label-regex "in-process|pipe"' "$log" || fail "dh_auto_test did not run the chosen tests"
grep -qE '^100% tests passed, 0 tests failed out of [1-9]' "$log" || fail "dh_auto_test ran no test"

deb=$first/${packages[0]}
field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = kestrune ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)', not the project's $version"
[ "$(field Section)" = math ] || fail "Section is '$(field Section)'"
# Computed from the program: the C library, with the version it needs, alone.
[[ $(field Depends) =~ ^libc6\ \(\>=\ [0-9.]+\)$ ]] || fail "Depends is '$(field Depends)'"
[ "$(field Description | sed -n 1p)" = "one-shot console calculator for integer expressions" ] ||
  fail "the synopsis is '$(field Description | sed -n 1p)'"

# What `cmake --install` installs, less the licence (Debian keeps it in
# copyright), and Debian's documents beside it; a document may be compressed.
"$cmake" --install "$build" --prefix "$scratch/install/usr" >/dev/null || fail "cmake --install failed"
(cd "$scratch/install" && find . -type f -o -type l) | grep -v '/doc/kestrune/LICENSE$' >"$scratch/expected-contents"
printf './usr/share/doc/kestrune/%s\n' copyright changelog NEWS >>"$scratch/expected-contents"
dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ { print $6 }' |
  sed -E 's|^(\./usr/share/doc/kestrune/.*)\.gz$|\1|' | LC_ALL=C sort >"$scratch/contents"
LC_ALL=C sort -o "$scratch/expected-contents" "$scratch/expected-contents"
diff -u "$scratch/expected-contents" "$scratch/contents" >&2 || fail "the package holds other files"

dpkg-deb --extract "$deb" "$scratch/extracted"
program=$scratch/extracted/usr/bin/kestrune
docs=$scratch/extracted/usr/share/doc/kestrune
expect_stripped "$program"
expect_same_bytes "$source_dir/debian/copyright" "$docs/copyright" "packaged copyright file"
expect_gzipped "$source_dir/README.md" "$docs/README.md.gz" "packaged README"
expect_gzipped "$source_dir/debian/changelog" "$docs/changelog.gz" "packaged changelog"
# PIE, bound at once and read-only after relocation, with canaries and fortified calls.
readelf -hW "$program" | grep -q 'Type: *DYN' || fail "the program is no PIE"
readelf -dW "$program" | grep -qE '\(FLAGS\) +BIND_NOW' || fail "the program is not bound at start"
readelf -lW "$program" | grep -q GNU_RELRO || fail "the program has no RELRO segment"
symbols=$(readelf --dyn-syms -W "$program")
grep -q ' __stack_chk_fail@' <<<"$symbols" || fail "the program has no stack canaries"
grep -qE ' __[a-z]+_chk@' <<<"$symbols" || fail "the program calls no fortified function"
# Its debug symbols, under its build ID, in the -dbgsym package.
build_id=$(readelf -n "$program" | sed -n 's/^.*Build ID: *//p')
[ -n "$build_id" ] || fail "the program has no build ID"
debug_files=$(dpkg-deb --contents "$first/${packages[1]}")
grep -q "/usr/lib/debug/\.build-id/${build_id:0:2}/${build_id:2}\.debug$" <<<"$debug_files" ||
  fail "the -dbgsym package has no debug file for build ID $build_id"

# dpkg -i into a root of its own: an empty package database, and the system's
# libc6 standing in for the dependency the scratch root does not list.
root=$scratch/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/triggers"
: >"$root/var/lib/dpkg/status"
dpkg --root="$root" --force-not-root --force-depends --log=/dev/null --install "$deb" \
  >"$scratch/dpkg.log" 2>&1 || { cat "$scratch/dpkg.log" >&2; fail "dpkg --install failed"; }
[ "$(dpkg-query --root="$root" --show --showformat='${Status}' kestrune)" = "install ok installed" ] ||
  fail "dpkg does not list kestrune as installed"

# The package's own test, as autopkgtest runs it: from the source tree, with
# the installed program on the PATH.
PATH="$root/usr/bin:$PATH"
[ "$(command -v kestrune)" = "$root/usr/bin/kestrune" ] || fail "kestrune is not on the PATH"
mkdir "$scratch/autopkgtest"
(cd "$first/kestrune-$version" && AUTOPKGTEST_TMP=$scratch/autopkgtest debian/tests/pipe-and-arguments) \
  >"$scratch/autopkgtest.log" 2>&1 || { cat "$scratch/autopkgtest.log" >&2; fail "debian/tests/pipe-and-arguments fails"; }
expect_refuses_in_chinese kestrune "$root/usr/share/locale"

if command -v man >/dev/null; then
  [ "$(MANPATH="$root/usr/share/man" man -w kestrune)" = "$root/usr/share/man/man1/kestrune.1.gz" ] ||
    fail "man does not find the installed page"
  MANPATH="$root/usr/share/man" LC_ALL=C.UTF-8 man kestrune >"$scratch/page" 2>&1 || fail "man kestrune failed"
  grep -q '^ *kestrune - one-shot console calculator' "$scratch/page" ||
    { head "$scratch/page" >&2; fail "man kestrune does not show the page"; }
  expect_chinese_page_found "$root/usr/share/man"
fi
echo "builds twice the same, lintian is silent, installs, and passes its own test"
