#!/usr/bin/env bash
# revision_build.sh REV: builds revision REV's program once, from an exported copy of its tree,
# into build-compare/HASH/, and prints its path (scripts/compare.sh, scripts/trace_compare.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
hash=$(git rev-parse --short "${1:?usage: scripts/revision_build.sh REV}")
old=build-compare/$hash/build/cragfield
if [ ! -x "$old" ]; then
  rm -rf "build-compare/$hash"
  mkdir -p "build-compare/$hash/src"
  git archive "$hash" | tar -x -C "build-compare/$hash/src"
  cmake -S "build-compare/$hash/src" -B "build-compare/$hash/build" -DCMAKE_BUILD_TYPE=Release \
    -DCRAGFIELD_TESTS=OFF -DCRAGFIELD_BENCH=OFF >/dev/null
  cmake --build "build-compare/$hash/build" -j"$(nproc)" --target cragfield >/dev/null
fi
echo "$old"
