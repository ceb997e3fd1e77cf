#!/bin/sh
# Readies wine for the tests: starts a Windows program until it writes its
# first bytes three times in a row. The first program after the wine server
# starts also starts wine's own services, which takes seconds, and those
# services keep the descriptors they were started with: here they get files,
# not a test's pipes, whose end a test would otherwise wait for.
# Usage: settle.sh PROGRAM.exe [SECONDS]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
program=$1
bound=${2:-180}
scratch=$(mktemp -d "${TMPDIR:-/tmp}/kestrune-wine.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

deadline=$(($(date +%s) + bound))
steady=0
tries=0
while [ "$steady" -lt 3 ]; do
  tries=$((tries + 1))
  status=0
  "$here/run.sh" "$program" </dev/null >"$scratch/out" 2>"$scratch/err" || status=$?
  if [ "$status" -eq 0 ] && [ -s "$scratch/out" ]; then
    steady=$((steady + 1))
  else
    steady=0
    echo "try $tries: status $status, $(wc -c <"$scratch/out") bytes; wine said:" >&2
    cat "$scratch/err" >&2
  fi
  if [ "$(date +%s)" -ge "$deadline" ]; then
    echo "wine did not settle within $bound s" >&2
    exit 1
  fi
done
echo "wine started $program $tries times, the last 3 in a row"
