#!/usr/bin/env bash
# make_icons.sh: remakes the program's icons from its own headless render of one view: a
# peak with sky above and grass below, cut square and scaled to the hicolor sizes
# (packaging/icons/cragfield-N.png) and the Windows icon (platform/win32/cragfield.ico).
# The results are committed; run this only to change them. Needs a Linux build in build/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --package
bash scripts/build.sh --target cragfield >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
build/cragfield --headless --size 768x768 --frames 1 --camera 0,20,40,0,5 \
  --screenshot "$work/view.png" >/dev/null
# The peak stands near the middle of this square; the rest of the frame is sky and slopes.
convert "$work/view.png" -crop 360x360+60+330 +repage "$work/square.png"

# No time stamps or other metadata: the same render gives the same bytes.
for size in 16 24 32 48 64 128 256; do
  convert "$work/square.png" -filter Lanczos -resize "${size}x${size}" -strip \
    -define png:exclude-chunks=date,time "packaging/icons/cragfield-$size.png"
done
# Windows shows 16 to 48 in lists and title bars and 256 in large views (stored as PNG).
convert packaging/icons/cragfield-{16,24,32,48,256}.png platform/win32/cragfield.ico
echo "make_icons: packaging/icons/cragfield-{16..256}.png and platform/win32/cragfield.ico"
