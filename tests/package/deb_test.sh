#!/usr/bin/env bash
# cpack makes the Debian package under Debian's own file name, with the fields
# a package needs and exactly the installed files; installed with dpkg into a
# scratch root, it puts kestrune on the PATH and its page where man finds it.
# Usage: deb_test.sh CPACK BUILD_DIR SOURCE_DIR VERSION
source "$(dirname "$0")/common.sh"
cpack=$1
build=$2
source_dir=$3
version=$4
needs dpkg dpkg-deb dpkg-shlibdeps iconv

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
printf '%s\n' ./usr/bin/kestrune ./usr/share/doc/kestrune/LICENSE ./usr/share/doc/kestrune/README.md \
  ./usr/share/doc/kestrune/copyright ./usr/share/man/man1/kestrune.1 >"$scratch/expected-contents"
diff -u "$scratch/expected-contents" "$scratch/contents" >&2 || fail "the package holds other files"

dpkg-deb --extract "$deb" "$scratch/extracted"
expect_same_bytes "$source_dir/LICENSE" "$scratch/extracted/usr/share/doc/kestrune/LICENSE" "packaged licence"
expect_same_bytes "$source_dir/man/kestrune.1" "$scratch/extracted/usr/share/man/man1/kestrune.1" "packaged manual page"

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
expect_runs_a_piped_line kestrune

if command -v man >/dev/null; then
  [ "$(MANPATH="$root/usr/share/man" man -w kestrune)" = "$root/usr/share/man/man1/kestrune.1" ] ||
    fail "man does not find the installed page"
  MANPATH="$root/usr/share/man" LC_ALL=C.UTF-8 man kestrune >"$scratch/page" 2>&1 || fail "man kestrune failed"
  grep -q '^ *kestrune - one-shot console calculator' "$scratch/page" ||
    { head "$scratch/page" >&2; fail "man kestrune does not show the page"; }
fi
echo "packages, installs and runs"
