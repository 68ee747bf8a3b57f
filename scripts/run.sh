#!/usr/bin/env bash
# run.sh: sets everything up, builds, and starts the fly-through; arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh --target cragfield
exec build/cragfield "$@"
