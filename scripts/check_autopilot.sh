#!/bin/sh
# check_autopilot.sh [SEED ...]: flies the autopilot headless for ten minutes of virtual clock
# (15,000 frames 40 ms apart) at a small size for each seed (the designed one, 2323, if none is
# given), writes the benchmark's JSON with every frame's camera and every frame as a PNG, and
# measures the flight: build/tools/flight_check for the height above the ground, distance,
# returns, turn rate, speed and what the frames show (water, snow) along rays through the
# picture; build/tools/view_check for the ground in every frame, judged from its pixels (a
# pixel the colour of the sky along its ray, or of fog that thick, is not ground).
#
#   FRAMES=15000 SIZE=64x36 scripts/check_autopilot.sh 2323 7 123456789
# (FLIGHT_CHECK_VIEW_EVERY=N judges the rays of every N-th frame, to save time; KEEP_FRAMES=1
# keeps the PNGs.)
set -eu
cd "$(dirname "$0")/.."
frames=${FRAMES:-15000}
size=${SIZE:-64x36}
out=${OUT:-build/autopilot-check}
mkdir -p "$out"
[ $# -gt 0 ] || set -- 2323
status=0
for seed in "$@"; do
    rm -rf "$out/seed-$seed-frames"
    build/cragfield --headless --autopilot --benchmark --seed "$seed" --frames "$frames" \
        --frame-ms 40 --size "$size" --benchmark-json "$out/seed-$seed.json" \
        --record "$out/seed-$seed-frames" > "$out/seed-$seed.txt"
    { build/tools/flight_check "$out/seed-$seed.json" || status=1; } | tee "$out/seed-$seed.check"
    { build/tools/view_check "$out/seed-$seed-frames" 20 || status=1; } |
        tee -a "$out/seed-$seed.check"
    [ "${KEEP_FRAMES:-0}" = 1 ] || rm -rf "$out/seed-$seed-frames"
done
exit $status
