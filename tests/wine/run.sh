#!/bin/sh
# Runs a Windows program under wine, in the project's own wine prefix
# (build/wine-prefix unless WINEPREFIX says otherwise), made on first use.
# With --make-prefix instead of a program, only makes the prefix.
# A wineserver kept running (wineserver -p, as tests/run-all.sh does) makes
# each start take tens of milliseconds instead of one or two seconds.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
: "${WINEPREFIX:=$(dirname "$(dirname "$here")")/build/wine-prefix}"
export WINEPREFIX
export WINEDEBUG="${WINEDEBUG:--all}"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$(dirname "$WINEPREFIX")"
  # Several tests may start at once; one of them makes the prefix, and waits
  # until wine has settled: a program started while a new prefix still
  # settles can hang.
  flock "$WINEPREFIX.lock" sh -c '
    [ -f "$WINEPREFIX/system.reg" ] && exit 0
    wineboot -i </dev/null >/dev/null 2>&1
    timeout 120 wineserver -w || true'
fi
[ "${1:-}" = --make-prefix ] && exit 0
exec wine "$@"
