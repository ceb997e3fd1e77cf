#!/bin/sh
# The program imports from KERNEL32 and msvcrt, which every Windows has, and
# from no other DLL.
# Usage: imports_test.sh OBJDUMP PROGRAM
set -eu
imports=$("$1" -p "$2" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr '\n' ' ')
[ "$imports" = "KERNEL32.dll msvcrt.dll " ] || { echo "FAIL: $2 imports $imports" >&2; exit 1; }
echo "imports $imports"
