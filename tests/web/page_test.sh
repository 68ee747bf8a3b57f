#!/usr/bin/env bash
# page_test.sh: the page's tests in a real browser. Builds the page (scripts/web.sh) from this
# source tree, then drives Debian's Chromium through puppeteer-core (page_test.js).
# Run as: page_test.sh NATIVE-PROGRAM WORK-FOLDER. Status 77 (skipped) only where the browser
# or the compiler cannot be had on this machine.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
native=$1
work=$2
if ! bash "$root/scripts/web.sh" --tools-only >/dev/null 2>&1; then
  echo "skipped: emscripten, chromium or puppeteer-core cannot be installed here" >&2
  exit 77
fi
page=$(bash "$root/scripts/web.sh" 2>/dev/null) || { echo "the page does not build" >&2; exit 1; }
mkdir -p "$work"
exec node "$root/tests/web/page_test.js" "$page" "$native" "$work"
