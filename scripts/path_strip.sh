#!/bin/sh
# path_strip.sh OUT.png [WxH]: six frames of the example camera path, bench/flights/
# golden-hour.path, at 0, 12, 24, 36, 48 and 60 seconds, drawn headless (each frame alone, by
# --frame-range, as a farm draws it) and set side by side with ImageMagick.
set -eu
cd "$(dirname "$0")/.."
out=$1
size=${2:-240x135}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for seconds in 0 12 24 36 48 60; do
    frame=$((seconds * 30 + 1))
    build/cragfield --headless --size "$size" --path bench/flights/golden-hour.path \
        --frame-range "$frame-$frame" --screenshot "$tmp/$seconds.png" >/dev/null
done
/usr/bin/convert "$tmp"/0.png "$tmp"/12.png "$tmp"/24.png "$tmp"/36.png "$tmp"/48.png \
    "$tmp"/60.png -bordercolor white -border 2 +append "$out"
