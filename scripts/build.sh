#!/usr/bin/env bash
# build.sh: installs what is missing, configures and builds into build/. Warnings are errors
# in CI builds.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
werror=OFF
[ "${CI:-}" = "true" ] && werror=ON
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DCRAGFIELD_WERROR=$werror >/dev/null
cmake --build build -j"$(nproc)" "$@"
