#!/usr/bin/env bash
# Builds and runs every test: the Windows program cross-built and its tests
# run under wine, then the whole suite in the optimised build (the pipe and
# terminal tests also against the Windows program), again under
# AddressSanitizer and UndefinedBehaviorSanitizer, then the fuzz targets
# (their committed corpora, and 20 seconds of exploration per target, side
# by side).
set -euo pipefail
cd "$(dirname "$0")/.."

# One wine prefix in the build folder and one wine server for the whole run:
# a cold server costs a second or two per program, a warm one milliseconds.
# The prefix is made first, and wine left to settle (wineserver -w) before
# the server is kept: a program started while a new prefix still settles can
# hang. wineboot then starts wine's own services away from the tests: started
# by a test's program, they would inherit its output pipe and hold it open.
export WINEPREFIX="$PWD/build/wine-prefix" WINEDEBUG=-all
tests/wine/run.sh --make-prefix
# A server already kept for this prefix (an earlier run cut short) serves too.
wineserver -p </dev/null >/dev/null 2>&1 || true
trap 'wineserver -k 2>/dev/null || true' EXIT
wineboot </dev/null >/dev/null 2>&1

for workflow in windows windows-test; do
  echo "=== cmake --workflow --preset $workflow"
  cmake --workflow --preset "$workflow"
done

echo "=== cmake --workflow --preset test, with the Windows program"
KESTRUNE_WINDOWS_BUILD="$PWD/build/windows-test" cmake --workflow --preset test

for workflow in sanitize fuzz; do
  echo "=== cmake --workflow --preset $workflow"
  cmake --workflow --preset "$workflow"
done
