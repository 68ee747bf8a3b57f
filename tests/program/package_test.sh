#!/usr/bin/env bash
# package_test.sh BEHAVIOUR BUILD_DIR VERSION: the installed program as a user gets it, run by
# ctest. BEHAVIOUR is one of
#   install  a staged install (DESTDIR) holds exactly the listed files, its menu entry and
#            icons fit together, its man page and --version show VERSION, the program
#            runs headless from there and finds its installed tour by name, and
#            cragfield-farm there runs the installed program beside it;
#   desktop  the menu entry passes desktop-file-validate;
#   xscreensaver  the hack's link, its description in xscreensaver's own format, and the
#            script that adds it to a user's list without disturbing the rest;
#   deb      the .deb CPack makes holds what the staged install holds, carries VERSION and
#            the run-time GL dependencies and python3 (cragfield-farm), recommends ffmpeg,
#            suggests Slurm's client and GNU parallel, and its program runs headless.
set -euo pipefail
behaviour=$1 build=$2 version=$3
cmake=${CMAKE_COMMAND:-cmake} cpack=${CPACK_COMMAND:-cpack}
source_dir=$(cd "$(dirname "$0")/../.." && pwd)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Every file a user gets, under the prefix /usr.
expected_files() {
  cat <<'EOF' | sort
bin/cragfield
bin/cragfield-compare
bin/cragfield-farm
share/applications/cragfield.desktop
share/doc/cragfield/LICENSE
share/doc/cragfield/README.md
share/doc/cragfield/THIRD_PARTY.md
share/doc/cragfield/changelog.gz
share/doc/cragfield/copyright
share/icons/hicolor/128x128/apps/cragfield.png
share/icons/hicolor/16x16/apps/cragfield.png
share/icons/hicolor/24x24/apps/cragfield.png
share/icons/hicolor/256x256/apps/cragfield.png
share/icons/hicolor/32x32/apps/cragfield.png
share/icons/hicolor/48x48/apps/cragfield.png
share/icons/hicolor/64x64/apps/cragfield.png
share/cragfield/add-to-xscreensaver.sh
libexec/xscreensaver/cragfield
share/cragfield/flights/golden-hour.path
share/cragfield/flights/tour.flight
share/man/man1/cragfield-compare.1.gz
share/man/man1/cragfield-farm.1.gz
share/man/man6/cragfield.6.gz
share/xscreensaver/config/cragfield.xml
EOF
}

stage() { # into $work/stage/usr
  DESTDIR="$work/stage" "$cmake" --install "$build" --prefix /usr >/dev/null
  (cd "$work/stage/usr" && find . -type f -o -type l | sed 's|^\./||' | sort)
}

# A PNG's width and height from its header (IHDR at byte 16), as "WxH".
png_size() {
  [ "$(head -c 8 "$1" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || { echo none; return; }
  local w h
  w=$(od -An -j16 -N4 -tu1 "$1" | awk '{print $1*16777216 + $2*65536 + $3*256 + $4}')
  h=$(od -An -j20 -N4 -tu1 "$1" | awk '{print $1*16777216 + $2*65536 + $3*256 + $4}')
  echo "${w}x${h}"
}

# One headless frame from the given executable, run from an unrelated folder.
runs_headless() {
  local shot="$work/shot.png"
  (cd "$work" && CRAGFIELD_NO_ERROR_BOXES=1 timeout 120 "$1" --headless --size 64x36 \
    --frames 1 --screenshot "$shot") || fail "$1 --headless --frames 1 failed"
  [ "$(png_size "$shot")" = 64x36 ] || fail "$1 wrote no 64x36 PNG: $(png_size "$shot")"
}

case "$behaviour" in
install)
  diff <(expected_files) <(stage) || fail "the staged install's files differ (< listed, > installed)"
  usr="$work/stage/usr"
  for dir in "$usr"/share/icons/hicolor/*/apps; do
    size=$(basename "$(dirname "$dir")")
    [ "$(png_size "$dir/cragfield.png")" = "$size" ] || fail "$dir/cragfield.png is not $size"
  done
  # The menu entry names the installed program and icon.
  exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$usr/share/applications/cragfield.desktop")
  icon_name=$(sed -n 's/^Icon=//p' "$usr/share/applications/cragfield.desktop")
  [ -x "$usr/bin/$exec_name" ] || fail "Exec=$exec_name is not in bin/"
  [ -f "$usr/share/icons/hicolor/48x48/apps/$icon_name.png" ] || fail "Icon=$icon_name missing"
  # The installed program needs nothing of the build tree.
  if readelf -d "$usr/bin/cragfield" | grep -F "$(cd "$build" && pwd)"; then
    fail "the installed program looks for libraries in the build tree"
  fi
  [ "$("$usr/bin/cragfield" --version)" = "cragfield $version" ] || fail "--version is not $version"
  zcat "$usr/share/man/man6/cragfield.6.gz" | grep -q "^\.TH CRAGFIELD 6 .*\"cragfield $version\"" ||
    fail "the man page does not show $version"
  zcat "$usr/share/doc/cragfield/changelog.gz" | head -1 | grep -qF "cragfield ($version)" ||
    fail "the changelog does not start with $version"
  runs_headless "$usr/bin/cragfield"
  # --benchmark tour, from a folder without it, flies the installed tour.
  out=$(cd "$work" && CRAGFIELD_NO_ERROR_BOXES=1 timeout 120 "$usr/bin/cragfield" --headless \
    --size 32x18 --benchmark tour --frames 2) || fail "--benchmark tour failed: $out"
  [[ "$out" == *"Flight:        $usr/share/cragfield/flights/tour.flight, 2 frames"* ]] ||
    fail "--benchmark tour did not fly the installed tour: $out"
  # --path golden-hour, likewise, flies the installed path.
  out=$(cd "$work" && CRAGFIELD_NO_ERROR_BOXES=1 timeout 120 "$usr/bin/cragfield" --headless \
    --size 32x18 --path golden-hour --benchmark --frames 2) || fail "--path golden-hour failed: $out"
  [[ "$out" == *"Flight:        $usr/share/cragfield/flights/golden-hour.path, 2 frames"* ]] ||
    fail "--path golden-hour did not fly the installed path: $out"
  # The script that adds the screensaver runs as it is named in the README.
  [ -x "$usr/share/cragfield/add-to-xscreensaver.sh" ] || fail "add-to-xscreensaver.sh is not executable"
  # The two installed reports of one run compare as comparable, each figure 1.000 against itself.
  json="$work/run.json"
  (cd "$work" && CRAGFIELD_NO_ERROR_BOXES=1 timeout 120 "$usr/bin/cragfield" --headless \
    --size 32x18 --benchmark --frames 20 --benchmark-json "$json" >/dev/null) ||
    fail "--benchmark-json failed"
  out=$("$usr/bin/cragfield-compare" "$json" "$json") || fail "cragfield-compare failed: $out"
  [[ "$out" == *"Average FPS"*"1.000"*"The runs are comparable"* ]] ||
    fail "cragfield-compare does not compare a run with itself: $out"
  zcat "$usr/share/man/man1/cragfield-compare.1.gz" | grep -q "^\.TH CRAGFIELD-COMPARE 1" ||
    fail "cragfield-compare has no man page"
  # The farm, with no --program, runs the program installed beside it: two frames, two chunks.
  (cd "$work" && CRAGFIELD_NO_ERROR_BOXES=1 timeout 120 "$usr/bin/cragfield-farm" run -j 1 \
    --frames 1-2 --chunk 1 --out "$work/farm" -- --autopilot --frames 2 --size 32x18 >/dev/null) ||
    fail "cragfield-farm run failed: $(cat "$work"/farm/logs/* 2>/dev/null)"
  grep -qF "\"program\": \"$usr/bin/cragfield\"" "$work/farm/farm.json" ||
    fail "cragfield-farm did not run the installed program: $(cat "$work/farm/farm.json")"
  [ "$(ffprobe -v error -count_packets -show_entries stream=nb_read_packets -of csv=p=0 \
    "$work/farm/flight.mp4")" = 2 ] || fail "cragfield-farm's video does not hold 2 frames"
  # The hack xscreensaver runs is the installed program itself.
  [ "$(readlink -f "$usr/libexec/xscreensaver/cragfield")" = "$(readlink -f "$usr/bin/cragfield")" ] ||
    fail "libexec/xscreensaver/cragfield does not lead to bin/cragfield"
  ;;
xscreensaver)
  config="$source_dir/packaging/xscreensaver/cragfield.xml"
  xmllint --noout "$config" || fail "cragfield.xml is not well-formed"
  [ "$(xmllint --xpath 'string(/screensaver/@name)' "$config")" = cragfield ] || fail "name"
  [ "$(xmllint --xpath 'string(/screensaver/command/@arg)' "$config")" = --root ] ||
    fail "the command does not draw on the screensaver's window (--root)"
  # Only elements and attributes that xscreensaver's own descriptions use.
  own=/usr/share/xscreensaver/config
  [ -d "$own" ] || fail "xscreensaver's descriptions are not installed ($own)"
  for name in $(grep -o '<[a-z_-]*' "$config" | tr -d '<' | sort -u) \
    $(grep -o ' [a-z_-]*=' "$config" | tr -d ' =' | sort -u); do
    grep -qs -e "<$name[ >/]" -e " $name=" "$own"/*.xml || fail "xscreensaver never uses '$name'"
  done
  # Every option the description can add, the program takes with the command's --root: with
  # no display to draw on it ends with status 1 at start-up; a refused option is status 2.
  for args in $(xmllint --xpath '//@arg-set' "$config" | sed 's/ arg-set="\([^"]*\)"/\1\n/g' |
    tr ' ' '_'); do
    args=${args//_/ }
    status=0
    env -u DISPLAY -u WAYLAND_DISPLAY -u XSCREENSAVER_WINDOW CRAGFIELD_NO_ERROR_BOXES=1 \
      timeout 120 "$build/cragfield" --root $args >/dev/null 2>&1 || status=$?
    [ "$status" -ne 2 ] || fail "the program refuses '--root $args'"
  done
  # Every slider's value, at both ends and its default, is taken too (headless, the autopilot
  # standing in for the screensaver's --root).
  for slider in $(xmllint --xpath '//number/@id' "$config" | sed 's/ id="\([^"]*\)"/\1\n/g'); do
    arg=$(xmllint --xpath "string(//number[@id='$slider']/@arg)" "$config")
    for end in low high default; do
      value=$(xmllint --xpath "string(//number[@id='$slider']/@$end)" "$config")
      [ -n "$value" ] || fail "slider $slider has no $end"
      CRAGFIELD_NO_ERROR_BOXES=1 timeout 120 "$build/cragfield" --headless --autopilot \
        --size 32x18 --frames 1 ${arg//%/$value} >/dev/null 2>&1 ||
        fail "the program refuses '${arg//%/$value}' (slider $slider, $end)"
    done
  done

  add="$source_dir/packaging/xscreensaver/add-to-xscreensaver.sh"
  # No list of the user's own: one is started, with only this entry.
  home="$work/new" && mkdir -p "$home"
  HOME="$home" sh "$add" >/dev/null
  grep -q '^programs:' "$home/.xscreensaver" || fail "no programs: list written"
  grep -q 'GL: cragfield --root' "$home/.xscreensaver" || fail "no entry written"
  # A user's own settings and list: the entry joins the list, every other line stays.
  home="$work/old" && mkdir -p "$home"
  printf 'timeout:\t0:10:00\nmode:\t\trandom\nprograms:\t\t\\\n  maze --root \\n\\\n  GL: pipes --root \\n\\\n\n\nlock:\t\tFalse\n' \
    >"$home/.xscreensaver"
  cp "$home/.xscreensaver" "$work/before"
  HOME="$home" sh "$add" >/dev/null
  HOME="$home" sh "$add" >/dev/null
  [ "$(grep -c 'cragfield --root' "$home/.xscreensaver")" = 1 ] || fail "not added exactly once"
  diff "$work/before" <(grep -v 'cragfield --root' "$home/.xscreensaver") ||
    fail "the script changed lines of the user's own"
  [ "$(sed -n '/^programs:/{n;p}' "$home/.xscreensaver")" = '  GL: cragfield --root \n\' ] ||
    fail "the entry is not in the programs list"
  ;;
desktop)
  out=$(desktop-file-validate "$source_dir/packaging/cragfield.desktop" 2>&1) || fail "$out"
  [ -z "$out" ] || fail "desktop-file-validate: $out"
  ;;
deb)
  "$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$work/deb" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; fail "cpack"; }
  deb=$(ls "$work"/deb/*.deb)
  [ "$(basename "$deb")" = "cragfield_${version}_$(dpkg --print-architecture).deb" ] ||
    fail "named $(basename "$deb")"
  # dpkg-deb -c lists ./usr/...; files and links only, as the staged install is listed.
  diff <(stage) <(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./usr/||' | sort) ||
    fail "the .deb's files differ from the staged install's (< staged, > .deb)"
  [ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "Version: $(dpkg-deb -f "$deb" Version)"
  # What the executable links, found by the scan, and what libepoxy opens at run time.
  depends=$(dpkg-deb -f "$deb" Depends)
  for package in libsdl2-2.0-0 libxinerama1 libepoxy0 libc6 libgl1 libegl1 libgl1-mesa-dri \
    libegl-mesa0 libglx-mesa0 python3; do
    [[ ", $depends," == *", $package"[\ ,]* ]] || fail "Depends lacks $package: $depends"
  done
  [ "$(dpkg-deb -f "$deb" Recommends)" = ffmpeg ] ||
    fail "Recommends: $(dpkg-deb -f "$deb" Recommends), not ffmpeg (for --video)"
  [ "$(dpkg-deb -f "$deb" Suggests)" = "slurm-client, parallel" ] ||
    fail "Suggests: $(dpkg-deb -f "$deb" Suggests), not slurm-client, parallel (cragfield-farm)"
  dpkg-deb -x "$deb" "$work/unpacked"
  runs_headless "$work/unpacked/usr/bin/cragfield"
  ;;
*) fail "unknown behaviour $behaviour (install, desktop, xscreensaver or deb)" ;;
esac
echo "$behaviour: ok"
