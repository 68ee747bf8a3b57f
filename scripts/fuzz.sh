#!/usr/bin/env bash
# fuzz.sh SECONDS [FOLDER]: builds the fuzz target for flight files and the command line
# (tests/fuzz/fuzz_inputs.cpp) with clang's libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer into FOLDER (default build-fuzz/), and runs it for SECONDS from
# the seed corpus in tests/fuzz/corpus/. New inputs it finds stay in FOLDER/corpus, a failing
# one is saved as FOLDER/crash-*. Exits non-zero when the fuzzer found a fault.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:?usage: scripts/fuzz.sh SECONDS [FOLDER]}
out=${2:-build-fuzz}
mkdir -p "$out/corpus" "$out/generated"
bash scripts/setup.sh

sources=(tests/fuzz/fuzz_inputs.cpp app/io/flight.cpp app/io/text_file.cpp app/core/timing.cpp app/core/numbers.cpp
  app/io/options.cpp render/core/png_text.cpp render/core/quality.cpp render/core/sky_model.cpp
  platform/output_file.cpp platform/web/page_query.cpp)
version=$(sed -n 's/^project(Cragfield VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
printf '#pragma once\n#define CRAGFIELD_VERSION "%s"\n' "$version" > "$out/generated/version.tmp"
cmp -s "$out/generated/version.tmp" "$out/generated/cragfield_version.h" ||
  mv "$out/generated/version.tmp" "$out/generated/cragfield_version.h"

# Built again only when a source or header it reads is newer than the target.
target="$out/fuzz_inputs"
stale=0
[ -x "$target" ] || stale=1
if [ $stale -eq 0 ]; then
  for f in "${sources[@]}" app/*/*.h platform/web/page_query.h "$out/generated/cragfield_version.h" "$0"; do
    [ "$f" -nt "$target" ] && stale=1
  done
fi
if [ $stale -eq 1 ]; then
  echo "fuzz: building $target"
  clang++ -std=c++20 -g -O1 -fno-omit-frame-pointer \
    -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -I. -I"$out/generated" "${sources[@]}" -o "$target"
fi

# -close_fd_mask=3: the command line's refusals print the usage, thousands of times a second.
# -max_len: flights of a few dozen frames, beyond the seeds' length that it would keep to.
"$target" -max_total_time="$seconds" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 \
  -close_fd_mask=3 -artifact_prefix="$out/" "$out/corpus" tests/fuzz/corpus
