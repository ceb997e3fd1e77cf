#!/usr/bin/env bash
# The project's changes (NEWS) and the Debian changelog both start at the
# version that project() states: the package is native, so its version is
# the project's, with no Debian revision.
# Usage: changelog_test.sh SOURCE_DIR VERSION
source "$(dirname "$0")/common.sh"
source_dir=$1
version=$2

[ "$(head -n 1 "$source_dir/NEWS")" = "Kestrune $version" ] ||
  fail "NEWS starts with '$(head -n 1 "$source_dir/NEWS")', not version $version"
[ "$(head -n 1 "$source_dir/debian/changelog")" = "kestrune ($version) unstable; urgency=medium" ] ||
  fail "debian/changelog starts with '$(head -n 1 "$source_dir/debian/changelog")', not version $version"
echo "both changelogs start at $version"
