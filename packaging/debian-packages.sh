#!/usr/bin/env bash
# Makes the Debian source and binary packages of a source tree as a build
# daemon would, from its source alone: copies the files of the tree that git
# knows (tracked, or new and not ignored; changes not yet committed
# included) into OUT/kestrune-VERSION, and runs dpkg-buildpackage there. OUT
# then holds the .dsc, the source tarball, the .debs, the .buildinfo and the
# .changes, and build.log all that the build printed.
# Usage: debian-packages.sh SOURCE_DIR OUT_DIR [DPKG-BUILDPACKAGE OPTION...]
# Options given are added to -us -uc -Jauto (unsigned, on every core unless
# DEB_BUILD_OPTIONS says how many).
set -euo pipefail
source_dir=$(cd "$1" && pwd)
out=$2
shift 2

version=$(dpkg-parsechangelog -l "$source_dir/debian/changelog" -SVersion)
tree=$out/kestrune-$version
rm -rf "$tree"
mkdir -p "$tree"
# A file deleted but not yet committed is still listed: only what exists is
# copied. The copies carry the time they are made (-m), as a fresh clone's
# files do: dpkg then stamps every file of the packages with the changelog's
# date, never with an older time a file kept in this tree.
(cd "$source_dir" && git ls-files -z --cached --others --exclude-standard |
  while IFS= read -r -d '' file; do
    if [ -e "$file" ] || [ -L "$file" ]; then printf '%s\0' "$file"; fi
  done | tar --null --files-from=- -cf -) | tar -xmf - -C "$tree"

cd "$tree"
if ! dpkg-buildpackage -us -uc -Jauto "$@" >"$out/build.log" 2>&1; then
  tail -n 60 "$out/build.log" >&2
  echo "dpkg-buildpackage failed; its whole output is in $out/build.log" >&2
  exit 1
fi
echo "made the Debian packages in $out:"
grep -E '^ [0-9a-f]{64} ' "$out/kestrune_${version}_$(dpkg --print-architecture).changes" |
  awk '{ print "  " $3 }' || true
