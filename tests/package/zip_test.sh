#!/usr/bin/env bash
# cpack makes the Windows zip: one folder holding exactly the program,
# README.txt and LICENSE.txt. The same zip, byte for byte, comes from a second
# build made from scratch in another folder, a moment later, in another time
# zone and umask. Both texts have CRLF line endings; the README, a screen in
# Chinese and one in English, names every option the program's help names;
# and the program in the zip runs a piped line.
# Usage: zip_test.sh CPACK BUILD_DIR SOURCE_DIR VERSION CMAKE GENERATOR TOOLCHAIN BUILD_TYPE [EMULATOR...]
source "$(dirname "$0")/common.sh"
cpack=$1
build=$2
source_dir=$3
version=$4
cmake=$5
generator=$6
toolchain=$7
build_type=$8
shift 8
emulator=("$@")  # wine on a cross build; nothing where the program runs natively
needs unzip iconv dpkg-parsechangelog

folder=kestrune-${version}-win64
make_zip() {
  local from=$1 out=$2
  "$cpack" --config "$from/CPackConfig.cmake" -G ZIP -B "$out" >"$scratch/cpack.log" 2>&1 ||
    { cat "$scratch/cpack.log" >&2; fail "cpack -G ZIP failed for $from"; }
  [ -f "$out/$folder.zip" ] || { ls "$out" >&2; fail "no $folder.zip from $from"; }
}
make_zip "$build" "$scratch/first"
zip=$scratch/first/$folder.zip

second=$scratch/a-second-build
(umask 0002 && export TZ=Asia/Shanghai &&
  "$cmake" -S "$source_dir" -B "$second" -G "$generator" --toolchain "$toolchain" \
    -DCMAKE_BUILD_TYPE="$build_type" -DKESTRUNE_TESTS=OFF >"$scratch/second.log" 2>&1 &&
  "$cmake" --build "$second" --target kestrune >>"$scratch/second.log" 2>&1 &&
  make_zip "$second" "$scratch/second-zip") || { tail -30 "$scratch/second.log" >&2; fail "the second build failed"; }
cmp -s "$zip" "$scratch/second-zip/$folder.zip" ||
  fail "two builds give different zips: $(sha256sum "$zip" "$scratch/second-zip/$folder.zip")"
echo "built twice, the same: $(sha256sum "$zip" | cut -c1-64) $folder.zip"

unzip -Z1 "$zip" | grep -v '/$' | LC_ALL=C sort >"$scratch/contents"
printf '%s\n' "$folder/LICENSE.txt" "$folder/README.txt" "$folder/kestrune.exe" >"$scratch/expected-contents"
diff -u "$scratch/expected-contents" "$scratch/contents" >&2 || fail "the zip holds other files"
unzip -q "$zip" -d "$scratch/unzipped"
readme=$scratch/unzipped/$folder/README.txt
licence=$scratch/unzipped/$folder/LICENSE.txt

# Every line ends with CR LF, the last one too, and no CR stands alone.
expect_crlf() {
  local file=$1
  [ "$(tail -c 2 "$file" | od -An -tx1 | tr -d ' ')" = 0d0a ] || fail "$file does not end with CR LF"
  ! LC_ALL=C grep -q $'[^\r]$\|^$' "$file" || fail "$file has a line ending in LF alone"
  [ "$(tr -cd '\r' <"$file" | wc -c)" = "$(tr -cd '\n' <"$file" | wc -c)" ] || fail "$file has a CR of its own"
}
expect_crlf "$licence"
expect_crlf "$readme"
tr -d '\r' <"$licence" >"$scratch/licence"
expect_same_bytes "$source_dir/LICENSE" "$scratch/licence" "zipped licence, less its CRs"

# UTF-8 with a byte order mark, which Notepad reads on every Windows.
[ "$(head -c 3 "$readme" | od -An -tx1 | tr -d ' ')" = efbbbf ] || fail "README.txt has no UTF-8 byte order mark"
tail -c +4 "$readme" | tr -d '\r' >"$scratch/readme"
iconv -f UTF-8 -t UTF-8 "$scratch/readme" >/dev/null 2>&1 || fail "README.txt is not UTF-8"
# A screen each: a heading with the version, then at most 25 lines of at most
# 79 columns (a Chinese character takes two).
headings=$(grep -c "^Kestrune $version " "$scratch/readme") || true
[ "$headings" = 2 ] || fail "README.txt has $headings headings 'Kestrune $version', not a Chinese and an English one"
awk -v version="$version" -v into="$scratch/section" '
  index($0, "Kestrune " version " ") == 1 { count++ }
  count > 0 { print > (into "." count) }' "$scratch/readme"
grep -q '表达式计算器' "$scratch/section.1" || fail "README.txt does not start in Chinese"
grep -q 'expression calculator' "$scratch/section.2" || fail "README.txt has no English part after the Chinese"
for section in "$scratch"/section.*; do
  lines=$(sed -e :a -e '/^\n*$/{$d;N;ba' -e '}' "$section" | wc -l)
  [ "$lines" -le 25 ] || fail "a part of README.txt takes $lines lines, more than a screen"
done
width=$(LC_ALL=C.UTF-8 wc -L <"$scratch/readme")
[ "$width" -le 79 ] || fail "README.txt has a line $width columns wide"

run_zipped() { "${emulator[@]}" "$scratch/unzipped/$folder/kestrune.exe" "$@" 2>/dev/null; }
# Each option the help names: the words that begin with - or -- and a letter,
# and /?.
run_zipped --help >"$scratch/help" || fail "kestrune.exe --help failed"
grep -oE '(^|[ (])(--?[A-Za-z][A-Za-z-]*|/\?)' "$scratch/help" | sed 's/^[ (]//' | sort -u >"$scratch/options"
[ "$(wc -l <"$scratch/options")" -ge 5 ] || { cat "$scratch/help" >&2; fail "the help names too few options"; }
for section in "$scratch"/section.*; do
  while IFS= read -r option; do
    grep -qE "(^|[ (、])$(sed 's/[?]/\\?/' <<<"$option")([ ,;:)、]|$)" "$section" ||
      fail "a part of README.txt does not name $option"
  done <"$scratch/options"
done

expect_runs_a_piped_line run_zipped "$version"
echo "zips the same twice, with texts a Windows user reads, and runs"
