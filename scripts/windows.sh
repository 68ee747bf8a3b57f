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
xorg=""
cleanup() {
  "$wineserver" -k 2>/dev/null || true
  WINEPREFIX="$work/two-monitors" "$wineserver" -k 2>/dev/null || true
  for server in "$xvfb" "$xorg"; do
    if [ -n "$server" ]; then
      kill "$server" 2>/dev/null || true
      wait "$server" 2>/dev/null || true
    fi
  done
  rm -rf "$work"
}
trap cleanup EXIT

# start_x FIRST LOG PROGRAM [OPTION...]: an X server on a display number named, the first
# free from FIRST, its errors into LOG; sets x_pid and x_number. The server takes the number's
# lock file before it makes any socket and exits at once when another holds it (a server left
# to choose with -displayfd takes no lock and probes the sockets of others), so the number is
# ours once the lock names our server and the display answers. Fails when none started.
start_x() {
  x_number=$1
  local log=$2
  shift 2
  for _ in $(seq 50); do
    if [ ! -e "/tmp/.X$x_number-lock" ]; then
      "$1" ":$x_number" "${@:2}" 2>"$log" &
      x_pid=$!
      for _ in $(seq 200); do
        kill -0 "$x_pid" 2>/dev/null || break
        [ "$(tr -d ' \n' 2>/dev/null <"/tmp/.X$x_number-lock")" = "$x_pid" ] &&
          DISPLAY=":$x_number" xdotool getdisplaygeometry >/dev/null 2>&1 && return 0
        sleep 0.05
      done
      kill "$x_pid" 2>/dev/null || true
      wait "$x_pid" 2>/dev/null || true
    fi
    x_number=$((x_number + 1))
  done
  x_pid=""
  return 1
}

start_x $((600 + $$ % 300)) "$work/xvfb.log" Xvfb -noreset -screen 0 "${screen}x24" -nolisten tcp ||
  { cat "$work/xvfb.log"; echo "windows: Xvfb did not start"; exit 1; }
xvfb=$x_pid number=$x_number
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
  --gtest_repeat="$repeat" --gtest_filter='-WineTwoMonitors.*' || status=1

# A desktop of two monitors of different sizes side by side: Xorg's dummy driver (Xvfb's
# screens cannot be arranged so), the second output given a mode through RandR, and a Wine
# prefix of its own, since a prefix's wineserver keeps the monitors of the display it began on.
# No window manager, as on Windows: one would move a pop-up to the monitor under the pointer.
if [ "$(id -u)" = 0 ] && command -v Xorg >/dev/null; then
  echo "windows: cragfield.scr /s under Wine on two monitors"
  printf '%s\n' 'Section "Device"' ' Identifier "dummy"' ' Driver "dummy"' ' VideoRam 64000' \
    'EndSection' 'Section "Monitor"' ' Identifier "monitor"' ' HorizSync 5.0-1000.0' \
    ' VertRefresh 5.0-200.0' 'EndSection' 'Section "Screen"' ' Identifier "screen"' \
    ' Device "dummy"' ' Monitor "monitor"' ' SubSection "Display"' '  Virtual 1600 800' \
    ' EndSubSection' 'EndSection' >"$work/xorg.conf"
  mkdir -p "$work/xorg.conf.d"
  if start_x $((number + 1)) /dev/null Xorg -config "$work/xorg.conf" \
    -configdir "$work/xorg.conf.d" -logfile "$work/xorg.log" -noreset -nolisten tcp -ac; then
    xorg=$x_pid two=$x_number
  fi
  # The last, plain query probes the outputs again: until then programs see one monitor.
  if [ -n "$xorg" ] && DISPLAY=":$two" xrandr --output DUMMY0 --mode 640x480 --pos 0x0 --primary &&
    DISPLAY=":$two" xrandr --addmode DUMMY1 640x360 &&
    DISPLAY=":$two" xrandr --output DUMMY1 --mode 640x360 --pos 640x0 &&
    DISPLAY=":$two" xrandr >/dev/null; then
    (
      export DISPLAY=":$two" WINEPREFIX="$work/two-monitors"
      mkdir -p "$WINEPREFIX"
      "$wineserver" -p
      timeout 120 wine wineboot --init </dev/null >/dev/null 2>&1
      CRAGFIELD_WINDOWS_EXE="$(cd "$windows_build" && pwd)/cragfield.exe" \
        CRAGFIELD_TWO_MONITORS=640x480,640x360 \
        timeout 300 "$linux_build/tests/windows/wine_run_tests" --gtest_filter='WineTwoMonitors.*'
    ) || status=1
  else
    cat "$work/xorg.log"
    echo "windows: Xorg with two monitors did not start"
    status=1
  fi
else
  echo "windows: no two-monitor run (needs root and Xorg)"
fi
exit $status
