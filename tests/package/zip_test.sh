#!/usr/bin/env bash
# cpack makes the Windows zip: one folder holding exactly the program, the
# README and the licence, and the program in it runs a piped line.
# Usage: zip_test.sh CPACK BUILD_DIR SOURCE_DIR VERSION [EMULATOR...]
source "$(dirname "$0")/common.sh"
cpack=$1
build=$2
source_dir=$3
version=$4
shift 4
emulator=("$@")  # wine on a cross build; nothing where the program runs natively
needs unzip iconv

"$cpack" --config "$build/CPackConfig.cmake" -G ZIP -B "$scratch/out" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log" >&2; fail "cpack -G ZIP failed"; }
folder=kestrune-${version}-win64
zip=$scratch/out/$folder.zip
[ -f "$zip" ] || { ls "$scratch/out" >&2; fail "no $folder.zip"; }

unzip -Z1 "$zip" | grep -v '/$' | LC_ALL=C sort >"$scratch/contents"
printf '%s\n' "$folder/LICENSE" "$folder/README.md" "$folder/kestrune.exe" >"$scratch/expected-contents"
diff -u "$scratch/expected-contents" "$scratch/contents" >&2 || fail "the zip holds other files"

unzip -q "$zip" -d "$scratch/unzipped"
expect_same_bytes "$source_dir/LICENSE" "$scratch/unzipped/$folder/LICENSE" "zipped licence"
expect_same_bytes "$source_dir/README.md" "$scratch/unzipped/$folder/README.md" "zipped README"

run_zipped() { "${emulator[@]}" "$scratch/unzipped/$folder/kestrune.exe" 2>/dev/null; }
expect_runs_a_piped_line run_zipped "$version"
echo "zips and runs"
