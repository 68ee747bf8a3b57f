#!/bin/sh
# check_autopilot.sh [SEED ...]: flies the autopilot headless for ten minutes of virtual clock
# (15,000 frames 40 ms apart) at a tiny size for each seed (the designed one, 2323, if none is
# given), writes the benchmark's JSON with every frame's camera, and measures the flight with
# build/bench/flight_check: height above the ground, distance, returns, turn rate, speed, and
# what the frames show (terrain, water, snow), judged on the CPU along rays through the picture.
#
#   FRAMES=15000 SIZE=32x18 scripts/check_autopilot.sh 2323 7 123456789
# (FLIGHT_CHECK_VIEW_EVERY=N judges what every N-th frame shows, to save time.)
set -eu
cd "$(dirname "$0")/.."
frames=${FRAMES:-15000}
size=${SIZE:-32x18}
out=${OUT:-build/autopilot-check}
mkdir -p "$out"
[ $# -gt 0 ] || set -- 2323
status=0
for seed in "$@"; do
    build/cragfield --headless --autopilot --benchmark --seed "$seed" --frames "$frames" \
        --frame-ms 40 --size "$size" --benchmark-json "$out/seed-$seed.json" \
        > "$out/seed-$seed.txt"
    build/bench/flight_check "$out/seed-$seed.json" | tee "$out/seed-$seed.check" || status=1
done
exit $status
