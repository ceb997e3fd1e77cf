#!/usr/bin/env bash
# cpack makes the Debian package under Debian's own file name, with the fields
# a package needs and exactly the installed files; installed with dpkg into a
# scratch root, it puts kestrune on the PATH and its page where man finds it;
# and lintian, pedantic, finds nothing to say about it.
# Usage: deb_test.sh CPACK BUILD_DIR SOURCE_DIR VERSION LINTIAN
# LINTIAN is "lintian" for the optimised build, which is what gets packaged,
# and anything else for builds whose flags are the sanitizers' instead.
source "$(dirname "$0")/common.sh"
cpack=$1
build=$2
source_dir=$3
version=$4
lint=$5
needs dpkg dpkg-deb dpkg-shlibdeps iconv gzip readelf lintian localedef

"$cpack" --config "$build/CPackConfig.cmake" -G DEB -B "$scratch/out" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log" >&2; fail "cpack -G DEB failed"; }
deb=$scratch/out/kestrune_${version}-1_$(dpkg --print-architecture).deb
[ -f "$deb" ] || { ls "$scratch/out" >&2; fail "no $(basename "$deb")"; }

field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = kestrune ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "${version}-1" ] || fail "Version is '$(field Version)'"
[ "$(field Section)" = math ] || fail "Section is '$(field Section)'"
[[ $(field Maintainer) =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] || fail "Maintainer is '$(field Maintainer)'"
# Computed from the program: the C library, with the version it needs.
[[ $(field Depends) =~ (^|\ )libc6\ \(\>=\ [0-9.]+\) ]] || fail "Depends is '$(field Depends)'"
# A one-line synopsis and a long description under it.
description=$(field Description)
[ "$(sed -n 1p <<<"$description")" = "one-shot console calculator for integer expressions" ] ||
  fail "the synopsis is '$(sed -n 1p <<<"$description")'"
[ "$(wc -l <<<"$description")" -ge 3 ] || fail "the long description is missing: $description"

dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ { print $6 }' | LC_ALL=C sort >"$scratch/contents"
printf '%s\n' ./usr/bin/kestrune ./usr/share/doc/kestrune/README.md \
  ./usr/share/doc/kestrune/changelog.Debian.gz ./usr/share/doc/kestrune/changelog.gz \
  ./usr/share/doc/kestrune/copyright ./usr/share/lintian/overrides/kestrune \
  ./usr/share/locale/zh_CN/LC_MESSAGES/kestrune.mo ./usr/share/man/man1/kestrune.1.gz \
  ./usr/share/man/zh_CN/man1/kestrune.1.gz >"$scratch/expected-contents"
diff -u "$scratch/expected-contents" "$scratch/contents" >&2 || fail "the package holds other files"

dpkg-deb --extract "$deb" "$scratch/extracted"
docs=$scratch/extracted/usr/share/doc/kestrune
expect_stripped "$scratch/extracted/usr/bin/kestrune"
expect_same_bytes "$source_dir/packaging/copyright" "$docs/copyright" "packaged copyright file"
expect_gzipped "$build/man/kestrune.1" "$scratch/extracted/usr/share/man/man1/kestrune.1.gz" \
  "packaged manual page"
expect_gzipped "$build/man/zh_CN/kestrune.1" "$scratch/extracted/usr/share/man/zh_CN/man1/kestrune.1.gz" \
  "packaged Chinese manual page"
expect_same_bytes "$build/locale/zh_CN/LC_MESSAGES/kestrune.mo" \
  "$scratch/extracted/usr/share/locale/zh_CN/LC_MESSAGES/kestrune.mo" "packaged catalogue"
expect_gzipped "$source_dir/NEWS" "$docs/changelog.gz" "packaged upstream changelog"
# Both changelogs start at the version being packaged.
[ "$(head -n 1 "$source_dir/NEWS")" = "Kestrune $version" ] ||
  fail "NEWS starts with '$(head -n 1 "$source_dir/NEWS")', not version $version"
[ "$(gzip -dc "$docs/changelog.Debian.gz" | head -n 1)" = "kestrune (${version}-1) unstable; urgency=medium" ] ||
  fail "changelog.Debian starts with '$(gzip -dc "$docs/changelog.Debian.gz" | head -n 1)'"

# With the package's own flags: full RELRO, and every lintian finding fails,
# the informational and pedantic ones too: each was cleared once and must not
# come back.
if [ "$lint" = lintian ]; then
  # Full RELRO: every function bound at start, and its table then read-only.
  program=$scratch/extracted/usr/bin/kestrune
  grep -Eq 'BIND_NOW|\(FLAGS_1\).* NOW( |$)' <<<"$(readelf -d "$program")" || fail "the program binds lazily"
  readelf -lW "$program" | grep -q GNU_RELRO || fail "the program has no RELRO segment"
  lintian --pedantic --display-info --display-experimental --fail-on error,warning,info,pedantic,experimental \
    "$deb" >"$scratch/lintian" 2>"$scratch/lintian-errors" ||
    { cat "$scratch/lintian" "$scratch/lintian-errors" >&2; fail "lintian finds fault with the package"; }
  [ ! -s "$scratch/lintian" ] || { cat "$scratch/lintian" >&2; fail "lintian has something to say"; }
else
  echo "RELRO and lintian not checked: this build's flags are not those of the package"
fi

# dpkg -i into a root of its own: an empty package database, and the system's
# libc6 standing in for the dependency the scratch root does not list.
root=$scratch/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/triggers"
: >"$root/var/lib/dpkg/status"
dpkg --root="$root" --force-not-root --force-depends --log=/dev/null --install "$deb" \
  >"$scratch/dpkg.log" 2>&1 || { cat "$scratch/dpkg.log" >&2; fail "dpkg --install failed"; }
[ "$(dpkg-query --root="$root" --show --showformat='${Status}' kestrune)" = "install ok installed" ] ||
  fail "dpkg does not list kestrune as installed"

PATH="$root/usr/bin:$PATH"
[ "$(command -v kestrune)" = "$root/usr/bin/kestrune" ] || fail "kestrune is not on the PATH"
expect_runs_a_piped_line kestrune "$version"
expect_refuses_in_chinese kestrune "$root/usr/share/locale"

if command -v man >/dev/null; then
  [ "$(MANPATH="$root/usr/share/man" man -w kestrune)" = "$root/usr/share/man/man1/kestrune.1.gz" ] ||
    fail "man does not find the installed page"
  MANPATH="$root/usr/share/man" LC_ALL=C.UTF-8 man kestrune >"$scratch/page" 2>&1 || fail "man kestrune failed"
  grep -q '^ *kestrune - one-shot console calculator' "$scratch/page" ||
    { head "$scratch/page" >&2; fail "man kestrune does not show the page"; }
  expect_chinese_page_found "$root/usr/share/man"
fi
echo "packages, installs and runs"
