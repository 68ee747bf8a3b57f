#!/usr/bin/env bash
# windows.sh: cross-builds cragfield.exe with MinGW-w64 into build-win/ and checks it under
# Wine on an X server of its own: the Win32 backend's tests (ctest in build-win/), then the
# program's runs, its picture compared with the Linux build's in build/. test.sh calls it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --windows

linux_build=${CRAGFIELD_BUILD_DIR:-build}
windows_build=${CRAGFIELD_WINDOWS_BUILD_DIR:-build-win}
werror=OFF
[ "${CI:-}" = "true" ] && werror=ON

cmake --no-warn-unused-cli -S . -B "$windows_build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=Release -DCRAGFIELD_WERROR=$werror >/dev/null
cmake --build "$windows_build" -j"$(nproc)"
[ -f "$linux_build/CMakeCache.txt" ] ||
  cmake -S . -B "$linux_build" -DCMAKE_BUILD_TYPE=Release -DCRAGFIELD_WERROR=$werror >/dev/null
cmake --build "$linux_build" -j"$(nproc)" --target cragfield wine_run_tests

# Wine quiet and with no one to answer it: no debug channels, no Mono or Gecko installer, no
# crash dialog (winedbg off: a crash is exit status 5), no menu entries; a prefix of its own.
work=$(mktemp -d)
export WINEPREFIX="$work/prefix" WINEARCH=win64 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d;winemenubuilder.exe=d"
export MESA_SHADER_CACHE_DISABLE=true CRAGFIELD_NO_ERROR_BOXES=1
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
screen=640x400

xvfb=""
cleanup() {
  "$wineserver" -k 2>/dev/null || true
  if [ -n "$xvfb" ]; then
    kill "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# A display number named, so that the server takes its lock before it touches a socket (a
# server left to choose probes, and can break, the sockets of others starting beside it); it
# reports the number once it listens, and exits at once if another server holds the lock.
number=$((600 + $$ % 300))
for _ in $(seq 50); do
  Xvfb ":$number" -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp 3>"$work/display" \
    2>"$work/xvfb.log" &
  xvfb=$!
  while kill -0 "$xvfb" 2>/dev/null && [ ! -s "$work/display" ]; do sleep 0.1; done
  [ "$(head -1 "$work/display" 2>/dev/null)" = "$number" ] && break
  kill "$xvfb" 2>/dev/null || true
  wait "$xvfb" 2>/dev/null || true
  xvfb=""
  number=$((number + 1))
done
[ -n "$xvfb" ] || { cat "$work/xvfb.log"; echo "windows: Xvfb did not start"; exit 1; }
export DISPLAY=":$number" CRAGFIELD_SCREEN=$screen

# One server for every run, so each starts warm (about a second instead of several). The
# prefix is made with nothing attached: the services it starts live on with that server and
# would otherwise hold ctest's output pipes open.
mkdir -p "$WINEPREFIX"
"$wineserver" -p
start=$(date +%s)
timeout 120 wine wineboot --init </dev/null >/dev/null 2>&1
echo "windows: Wine prefix made in $(($(date +%s) - start)) s"

# CRAGFIELD_REPEAT=N runs each test N times, stopping at the first failure.
repeat=${CRAGFIELD_REPEAT:-1}
status=0
echo "windows: the Win32 backend under Wine"
ctest --test-dir "$windows_build" --output-on-failure --repeat until-fail:"$repeat" || status=1
echo "windows: cragfield.exe under Wine, against the Linux build"
CRAGFIELD_WINDOWS_EXE="$(cd "$windows_build" && pwd)/cragfield.exe" \
  timeout $((600 * repeat)) "$linux_build/tests/windows/wine_run_tests" \
  --gtest_repeat="$repeat" || status=1
exit $status
