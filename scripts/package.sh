#!/usr/bin/env bash
# package.sh: builds the Linux .deb (build-deb/packages/cragfield_VERSION_ARCH.deb), checks
# it against a staged install and runs lintian on it; with --windows, cross-builds the
# Windows zip (build-zip/packages/cragfield-VERSION-windows-x64.zip) and checks what it holds.
# Each has a build folder of its own, tests left out, so that the test builds stay untouched.
set -euo pipefail
cd "$(dirname "$0")/.."

werror=OFF
[ "${CI:-}" = "true" ] && werror=ON

project_version() {
  sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$1/CMakeCache.txt"
}

linux() {
  bash scripts/setup.sh --package
  local build=build-deb
  # Debian's own compiler and linker flags, all hardening included (lintian looks for them).
  export DEB_BUILD_MAINT_OPTIONS=hardening=+all
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DCRAGFIELD_WERROR=$werror \
    -DCRAGFIELD_TESTS=OFF -DCRAGFIELD_BENCH=OFF \
    "-DCMAKE_CXX_FLAGS=$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
    "-DCMAKE_EXE_LINKER_FLAGS=$(dpkg-buildflags --get LDFLAGS)" >/dev/null
  cmake --build "$build" -j"$(nproc)" --target cragfield
  local version
  version=$(project_version "$build")

  # The same checks as the test: the .deb holds what a staged install holds, its version,
  # its dependencies, and its program runs headless.
  bash tests/program/package_test.sh deb "$build" "$version"

  rm -rf "$build/packages"
  cpack --config "$build/CPackConfig.cmake" -B "$build/packages" >/dev/null
  local deb
  deb=$(ls "$build"/packages/*.deb)
  echo "package: lintian $deb"
  lintian --display-info --fail-on error "$deb" || { echo "package: lintian found errors"; exit 1; }
  echo "package: $deb"
  dpkg-deb -f "$deb" Version Depends
}

windows() {
  bash scripts/setup.sh --windows
  local build=build-zip
  cmake --no-warn-unused-cli -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
    -DCMAKE_BUILD_TYPE=Release -DCRAGFIELD_WERROR=$werror -DCRAGFIELD_TESTS=OFF >/dev/null
  cmake --build "$build" -j"$(nproc)" --target cragfield
  local version
  version=$(project_version "$build")

  rm -rf "$build/packages"
  cpack --config "$build/CPackConfig.cmake" -B "$build/packages" >/dev/null
  local zip="$build/packages/cragfield-$version-windows-x64.zip"
  [ -f "$zip" ] || { echo "package: $zip was not made"; exit 1; }
  # One folder named like the zip, holding the .exe, its console twin (.com), the screensaver
  # and the three documents, nothing else.
  local folder="cragfield-$version-windows-x64"
  local expected
  expected=$(printf '%s\n' "$folder/LICENSE" "$folder/README.md" "$folder/THIRD_PARTY.md" \
    "$folder/cragfield.com" "$folder/cragfield.exe" "$folder/cragfield.scr")
  local listed
  listed=$(cmake -E tar tf "$zip" | grep -v '/$' | sort)
  if [ "$listed" != "$expected" ]; then
    echo "package: $zip holds"
    echo "$listed"
    echo "package: expected"
    echo "$expected"
    exit 1
  fi
  # The screensaver is the program under another name, byte for byte.
  local unpacked="$build/packages/unpacked"
  mkdir -p "$unpacked"
  (cd "$unpacked" && cmake -E tar xf "../$(basename "$zip")")
  cmp "$unpacked/$folder/cragfield.exe" "$unpacked/$folder/cragfield.scr" ||
    { echo "package: cragfield.scr is not cragfield.exe"; exit 1; }
  rm -rf "$unpacked"
  echo "package: $zip"
}

case "${1:-}" in
"") linux ;;
--windows) windows ;;
*)
  echo "usage: scripts/package.sh [--windows]" >&2
  exit 2
  ;;
esac
