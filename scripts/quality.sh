#!/usr/bin/env bash
# quality.sh [ROUNDS]: the README's table of quality levels and scales at 1280x720 headless:
# each one's CPU time a frame at the start view (user and system time of 22 frames less 2) and
# wall time a frame over the scripted flight (the median of 60 frames), the twelve runs
# alternating in order and in reverse, ROUNDS rounds (default 3: medians); its picture distance
# from the designed full frame over the start view and over five frames of the recorded tour
# (pooled: frame_compare --channels on the frames stacked). Then glmark2's terrain scene side by
# side with the fastest level at scale 0.5, under Xvfb. Needs ImageMagick and glmark2-x11
# (scripts/setup.sh --quality).
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-3}
bash scripts/build.sh --target cragfield frame_compare >/dev/null
bin=build/cragfield
compare=build/tools/frame_compare
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

configs=()
for q in designed high medium low; do for s in 1 0.75 0.5; do configs+=("$q $s"); done; done

median() { sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
frame_ms() { # quality scale
  "$bin" --headless --benchmark --size 1280x720 --frames 60 --quality "$1" --scale "$2" |
    sed -n 's/^FrameTime: *median \([0-9.]*\) ms.*/\1/p'
}
cpu_s() { # frames quality scale
  /usr/bin/time -f "%U %S" "$bin" --headless --size 1280x720 --frames "$1" --quality "$2" \
    --scale "$3" --screenshot "$work/cpu.png" 2>&1 >/dev/null | tail -1 | awk '{print $1 + $2}'
}
cpu_ms() { # quality scale
  awk -v a="$(cpu_s 22 "$1" "$2")" -v b="$(cpu_s 2 "$1" "$2")" 'BEGIN {print (a - b) / 20 * 1000}'
}

for round in $(seq "$rounds"); do
  order=$(printf '%s\n' "${configs[@]}")
  [ $((round % 2)) = 0 ] && order=$(tac <<<"$order")
  while read -r q s; do
    echo "$q $s $(frame_ms "$q" "$s") $(cpu_ms "$q" "$s")" >>"$work/times"
  done <<<"$order"
done

draw() { # quality scale name
  "$bin" --headless --size 1280x720 --frames 1 --quality "$1" --scale "$2" \
    --screenshot "$work/start-$3.png" >/dev/null
  local frames=()
  for n in 150 450 750 1050 1350; do
    "$bin" --headless --size 1280x720 --replay bench/flights/tour.flight --frame-range "$n-$n" \
      --quality "$1" --scale "$2" --record "$work/rec-$3" >/dev/null
    frames+=("$work/rec-$3/frame-$(printf %06d "$n").png")
  done
  convert "${frames[@]}" -append "$work/flight-$3.png"
}
# "mean M / p99 P" per channel, red, green, blue.
distance() { # view name
  "$compare" "$work/$1-designed-1.png" "$work/$1-$2.png" --channels |
    sed -n 's/^[a-z]*: mean \([0-9.]*\)\/255, 99th percentile \([0-9]*\)\/255/\1 \2/p' |
    awk '{printf "%s%.2f / %d", (NR > 1 ? ", " : ""), $1, $2}'
}

echo "| level | scale | CPU ms a frame, start view | against designed at 1 | wall ms a frame, scripted flight | start view: mean / p99 (R, G, B) | tour: mean / p99 (R, G, B) |"
echo "|---|---|---|---|---|---|---|"
base=$(awk '$1 == "designed" && $2 == 1 {print $4}' "$work/times" | median)
for c in "${configs[@]}"; do
  read -r q s <<<"$c"
  draw "$q" "$s" "$q-$s"
done
for c in "${configs[@]}"; do
  read -r q s <<<"$c"
  wall=$(awk -v q="$q" -v s="$s" '$1 == q && $2 == s {print $3}' "$work/times" | median)
  cpu=$(awk -v q="$q" -v s="$s" '$1 == q && $2 == s {print $4}' "$work/times" | median)
  speed=$(awk -v a="$base" -v b="$cpu" 'BEGIN {printf "%.2f×", a / b}')
  echo "| $q | $s | $cpu | $speed | $wall | $(distance start "$q-$s") | $(distance flight "$q-$s") |"
done

# glmark2's terrain scene and the fastest level at scale 0.5, alternating, under one Xvfb.
if command -v glmark2 >/dev/null; then
  for round in $(seq "$rounds"); do
    xvfb-run -a -s "-screen 0 1280x720x24" glmark2 --off-screen -s 1280x720 -b terrain |
      sed -n 's/.*FrameTime: *\([0-9.]*\) ms.*/\1/p' >>"$work/glmark2"
    frame_ms low 0.5 >>"$work/low"
  done
  echo "glmark2 terrain: $(median <"$work/glmark2") ms a frame; low at scale 0.5: $(median <"$work/low") ms"
fi
