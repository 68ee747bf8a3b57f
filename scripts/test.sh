#!/usr/bin/env bash
# test.sh: sets everything up, builds, and runs every test (pure, GL on llvmpipe, program runs
# headless and in a window on an Xvfb the tests start themselves) and the Windows build under
# Wine (scripts/windows.sh). Both always run; either failing fails the whole.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
export CRAGFIELD_NO_ERROR_BOXES=1
status=0
bash scripts/windows.sh || status=1
ctest --test-dir build --output-on-failure -j2 || status=1
exit $status
