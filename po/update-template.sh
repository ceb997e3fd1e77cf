#!/bin/sh
# Writes the catalogue's template, po/kestrune.pot, from the front end's
# sources: every text marked with translated() or N_(). Run it after changing
# a message, then bring po/zh_CN.po up to date with
#   msgmerge --update --no-location po/zh_CN.po po/kestrune.pot
# With a file name, writes the template there instead (the test compares).
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$here/po/kestrune.pot}
cd "$here"
version=$(sed -n 's/^project(kestrune VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
xgettext --language=C++ --from-code=UTF-8 --keyword= --keyword=translated --keyword=N_ \
  --no-location --sort-output --package-name=kestrune --package-version="$version" \
  --copyright-holder='the Kestrune authors' --msgid-bugs-address=authors@kestrune.example \
  -o "$out" frontend/*.cpp
