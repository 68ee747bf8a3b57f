#!/usr/bin/env bash
# setup.sh: installs, from Debian's archive, whatever the build and the tests need and is
# missing; with --windows also the MinGW-w64 cross compiler and Wine for the Windows build,
# with --package lintian (scripts/package.sh) and ImageMagick (scripts/make_icons.sh), with
# --quality ImageMagick and glmark2 (scripts/quality.sh).
# Idempotent; with everything present it only asks dpkg and returns in well under a second.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libsdl2-dev libepoxy-dev libegl-dev libgl-dev libx11-dev libxinerama-dev
  libstb-dev libcli11-dev
  libgtest-dev libgmock-dev libbenchmark-dev nlohmann-json3-dev
  libgl1-mesa-dri libegl-mesa0 libglx-mesa0
  xvfb xauth xdotool openbox x11-utils
  # Two monitors for the screensaver: Xorg with its dummy driver, arranged by xrandr, or joined
  # by Xinerama; icewm, a window manager that spreads a full-screen window over Xinerama's heads.
  xserver-xorg-core xserver-xorg-video-dummy x11-xserver-utils icewm
  # The screensaver tests run the hack under xscreensaver's own daemon, and check its
  # description against xscreensaver's own (xmllint).
  xscreensaver libxml2-utils
  ffmpeg
  # cragfield-farm's test starts a Slurm of one node (munge for its authentication); its run
  # command reaches ssh hosts through GNU parallel.
  slurmctld slurmd slurm-client munge parallel
  clang-format
  # scripts/fuzz.sh: clang with libFuzzer and the sanitizers' runtimes (not a clang dependency).
  clang libclang-rt-14-dev
  # The install and package tests: the menu entry's checker, and CPack's .deb with its
  # dependency scan (dpkg-shlibdeps, which CPack finds the executables for with file).
  desktop-file-utils dpkg-dev file
  # The page (scripts/web.sh) and its tests in headless Chromium (puppeteer-core from npm).
  emscripten chromium
)
for option in "$@"; do
  case "$option" in
    # googletest: its sources, built by the cross build (Debian has no MinGW build of it).
    --windows) packages+=(g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine wine64 googletest) ;;
    --package) packages+=(lintian imagemagick) ;;
    # scripts/quality.sh: its table's stacked frames, and glmark2's terrain scene beside it.
    --quality) packages+=(imagemagick glmark2-x11) ;;
    *) echo "setup: unknown option $option (expected --windows, --package or --quality)" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "setup: installing ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
