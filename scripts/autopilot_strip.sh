#!/bin/sh
# autopilot_strip.sh FLIGHT.json OUT.png [WxH]: eight frames of an autopilot flight, evenly
# spread over it, drawn headless from the poses in its benchmark JSON (the same world, the
# frame's clock reading on a virtual clock that starts at 0) and set side by side with
# ImageMagick.
set -eu
cd "$(dirname "$0")/.."
json=$1
out=$2
size=${3:-240x135}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
python3 - "$json" > "$tmp/views" <<'PY'
import json, sys
report = json.load(open(sys.argv[1]))
frames = report["perFrame"]
ms = report["frameMs"]
for k in range(8):
    i = round(k * (len(frames) - 1) / 7)
    c = frames[i]["camera"]
    print(report["flight"]["seed"], int(round((i + 1) * ms)),
          "%.17g,%.17g,%.17g,%.9g,%.9g,%.9g" % (c["x"], c["y"], c["z"], c["yaw"], c["pitch"], c["roll"]))
PY
n=0
while read -r seed ticks camera; do
    n=$((n + 1))
    build/cragfield --headless --seed "$seed" --size "$size" --camera "$camera" --ticks "$ticks" \
        --frame-ms 0 --frames 1 --screenshot "$tmp/$n.png"
done < "$tmp/views"
/usr/bin/convert "$tmp"/[1-8].png -bordercolor white -border 2 +append "$out"
