#!/usr/bin/env bash
# Proof that a change moved no output byte: builds commit REV and this tree
# (its working files, committed or not) with the release preset, then pipes
# the same generated lines into both programs and compares their stdout and
# exit status byte for byte (tests/compare-with.cpp generates and compares).
#
#   tests/compare-with.sh REV [COUNT [SEED]]
#
# COUNT cases (10,000 by default: about half a minute on two cores), on every
# core (JOBS overrides). SEED repeats a run; without one a seed is drawn and
# printed. Exit status 0 only when every case matched; 1 on a difference, 2
# when the comparison could not run.
set -euo pipefail

usage() {
  echo "usage: $0 REV [COUNT [SEED]]" >&2
  exit 2
}
[[ $# -ge 1 && $# -le 3 ]] || usage
rev=$1
count=${2:-10000}
seed=${3:-$(od -An -N4 -tu4 /dev/urandom | tr -d ' ')}
[[ $count =~ ^[1-9][0-9]*$ && $seed =~ ^[0-9]+$ ]] || usage
jobs=${JOBS:-$(nproc)}

here=$(cd "$(dirname "$0")/.." && pwd)
commit=$(git -C "$here" rev-parse --verify --quiet "$rev^{commit}") || {
  echo "$0: $rev is not a commit of this repository" >&2
  exit 2
}

scratch=$(mktemp -d "${TMPDIR:-/tmp}/kestrune-compare.XXXXXX")
cleanup() {
  git -C "$here" worktree remove --force "$scratch/rev" 2>/dev/null || true
  git -C "$here" worktree prune
  rm -rf "$scratch"
}
trap cleanup EXIT

# Builds the release program in $1; the build's output is shown only if it fails.
build() {
  echo "building $2"
  if ! (cd "$1" && cmake --workflow --preset release) >"$scratch/build.log" 2>&1; then
    cat "$scratch/build.log" >&2
    echo "$0: cannot build $2" >&2
    exit 2
  fi
}

git -C "$here" worktree add --detach --quiet "$scratch/rev" "$commit"
build "$scratch/rev" "$rev ($(git -C "$here" rev-parse --short "$commit"))"
changes=$([[ -n $(git -C "$here" status --porcelain) ]] && echo ", with its uncommitted changes" || true)
build "$here" "this tree ($(git -C "$here" rev-parse --short HEAD)$changes)"
"${CXX:-g++}" -std=c++17 -O2 -Wall -Wextra -Werror -pthread \
  -o "$scratch/compare-with" "$here/tests/compare-with.cpp"

echo "comparing: old = $rev, new = this tree; $count cases, seed $seed"
echo "repeat with: $0 $rev $count $seed"
"$scratch/compare-with" "$scratch/rev/build/release/kestrune" "$here/build/release/kestrune" \
  "$count" "$seed" "$jobs"
