#!/usr/bin/env bash
# compare.sh REV [ROUNDS] [SIZE]: the work tree against revision REV. Draws the same views
# with both builds at two sizes, filled and as lines (Shift), and prints, per view, the
# largest per-channel difference and the share of identical channels; then times both at SIZE
# (1280x720 unless given), alternating in one run (ROUNDS rounds, default 3): the scripted
# flight and the start view, frame and passes, medians and ratios.
set -euo pipefail
cd "$(dirname "$0")/.."
rev=${1:?usage: scripts/compare.sh REV [ROUNDS] [SIZE]}
rounds=${2:-3}
speed_size=${3:-1280x720}
export CRAGFIELD_NO_ERROR_BOXES=1

bash scripts/build.sh --target cragfield frame_compare >/dev/null
new=build/cragfield
compare=build/tools/frame_compare

hash=$(git rev-parse --short "$rev")
old=$(bash scripts/revision_build.sh "$rev")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# name camera ticks: the start, high up, snow, a lake with its glint (two clocks), straight
# down, into the clouds, far from the start, and low over a far shore.
views=(
  "start -536.35,0.55,150.8,70,0 0"
  "high -300,400,100,30,-30 0"
  "snow -440,25,98,-90,-12 0"
  "water -782,6,134,-45,-35.26 0"
  "water-later -782,6,134,-45,-35.26 3600000"
  "down -500,60,150,0,-89 90000"
  "clouds -536,5,150,70,40 0"
  "far 3000,20,-5000,200,-5 1234567"
  "far-shore 20000,3,-41000,135,-8 500"
)
# One view as a one-frame flight with Shift held: the terrain drawn as lines.
lines_flight() { # camera ticks size
  local w=${3%x*} h=${3#*x}
  printf 'cragfield-flight 1\nscreen %s %s\ncamera %s 0\nstart %s %s %s\nf %s\nk shift\nend 1 0\n' \
    "$w" "$h" "${1//,/ }" "$2" $((w / 2)) $((h / 2)) "$2"
}

echo "== pictures: $hash against the work tree"
for size in 640x360 1280x720; do
  for mode in fill lines; do
    for view in "${views[@]}"; do
      read -r name camera ticks <<<"$view"
      [ $mode = lines ] && lines_flight "$camera" "$ticks" "$size" >"$work/lines.flight"
      for side in old new; do
        program=$old
        [ $side = new ] && program=$new
        if [ $mode = fill ]; then
          "$program" --headless --size "$size" --frames 1 --ticks "$ticks" --camera "$camera" \
            --screenshot "$work/$side.png" >/dev/null
        else
          "$program" --headless --size "$size" --replay "$work/lines.flight" \
            --screenshot "$work/$side.png" >/dev/null
        fi
      done
      printf '%-12s %-9s %-5s %s\n' "$name" "$size" "$mode" \
        "$("$compare" "$work/old.png" "$work/new.png")"
    done
  done
done

# Medians of one figure over a list of benchmark outputs.
median() { sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
figure() { sed -n "s/^$1 *\\(median \\)\\{0,1\\}\\([0-9.]*\\) ms.*/\\2/p" "$2"; }

run() { # side label args...
  local side=$1 label=$2 program=$old
  shift 2
  [ "$side" = new ] && program=$new
  "$program" --headless --benchmark --size "$speed_size" "$@" >"$work/$label-$side-$round.txt"
}

echo "== speed at $speed_size, $rounds rounds, the two programs alternating"
for round in $(seq "$rounds"); do
  for side in old new; do
    run "$side" flight --frames 150
    run "$side" still --frames 30 --frame-ms 0
  done
done
printf '%-7s %-13s %10s %10s %8s\n' "" "" "$hash" "work tree" "ratio"
for label in flight still; do
  for what in FrameTime: "Terrain pass:" "Shading pass:"; do
    for side in old new; do
      for f in "$work/$label-$side"-*.txt; do figure "$what" "$f"; done | median >"$work/$side.median"
    done
    a=$(cat "$work/old.median") b=$(cat "$work/new.median")
    printf '%-7s %-13s %10s %10s %7.2fx\n' "$label" "${what%:}" "$a ms" "$b ms" \
      "$(echo "$a $b" | awk '{print $1 / $2}')"
  done
done
