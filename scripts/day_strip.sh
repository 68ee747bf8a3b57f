#!/bin/sh
# day_strip.sh OUT.png [WxH]: the start view at eight hours from dawn to night (dawn, morning,
# noon, afternoon, late afternoon, dusk, twilight, night), drawn headless under the daylight
# sky, set side by side with ImageMagick.
set -eu
cd "$(dirname "$0")/.."
out=$1
size=${2:-240x135}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
n=0
for hour in dawn morning noon afternoon 17.3 dusk 18.6 night; do
    n=$((n + 1))
    build/cragfield --headless --size "$size" --time-of-day "$hour" --screenshot "$tmp/$n.png"
done
/usr/bin/convert "$tmp"/[1-8].png -bordercolor white -border 2 +append "$out"
