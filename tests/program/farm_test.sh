#!/usr/bin/env bash
# farm_test.sh: cragfield-farm against a real Slurm started here (slurm_cluster.sh): munged,
# slurmctld and slurmd on this machine (one node with its cores), their key, configuration and
# state in a temporary folder, stopped by their process ids at the end whatever the outcome.
# Usage: farm_test.sh PROGRAM FARM SOURCE_DIR
set -euo pipefail
program=$1
farm=$2
source_dir=$3

for tool in munged slurmctld slurmd sbatch scontrol ffmpeg ffprobe; do
  command -v "$tool" >/dev/null || { echo "farm test: no $tool (scripts/setup.sh installs it)"; exit 77; }
done
[ "$(id -u)" -eq 0 ] || { echo "farm test: slurmd runs jobs as their users: run as root"; exit 77; }

work=$(mktemp -d /tmp/cragfield-farm-test.XXXXXX)
chmod 755 "$work"
failed=0
# shellcheck source=tests/program/slurm_cluster.sh
source "$(dirname "$0")/slurm_cluster.sh"
stop() {
  cluster_stop
  if [ "$failed" -ne 0 ]; then
    echo "--- slurmctld log"; tail -n 20 "$work/cluster/slurmctld.log" 2>/dev/null || true
    echo "--- slurmd log"; tail -n 20 "$work/cluster/slurmd.log" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap stop EXIT
fail() {
  echo "farm test: FAIL: $*"
  failed=1
  exit 1
}

# The node runs where nothing is mounted on /sys/fs/cgroup, as on a fresh root: the cluster
# must need no cgroups. Without the right to a mount namespace it runs as this machine is.
cgroups=(--no-cgroups "no cgroups")
unshare --mount --propagation private true 2>/dev/null ||
  cgroups=("" "cgroups as this machine has them (no mount namespace here)")
cluster_start "$work/cluster" "${cgroups[0]}" || fail "no cluster"
echo "farm test: a cluster of one node with $(nproc) cores ($SLURM_CONF), ${cgroups[1]}"

# Waits until no job is queued (pending or running), at most $1 seconds.
drain() {
  local tenths=$(($1 * 10))
  while [ -n "$(squeue -h)" ]; do
    tenths=$((tenths - 1))
    [ "$tenths" -gt 0 ] || { squeue; fail "jobs still queued after $1 s"; }
    sleep 0.1
  done
}

# Each decoded frame ($1, 160x90 RGB) must be nearer its own frame of $2 than the frames either
# side of it: a frame lost or doubled at a seam shifts every frame after it by one.
nearest() {
  python3 - "$1" "$2" $((160 * 90 * 3)) <<'EOF'
import sys
decoded, single = (open(path, "rb").read() for path in sys.argv[1:3])
size = int(sys.argv[3])
count = len(single) // size
assert len(decoded) == len(single), (len(decoded), len(single))
def frame(data, n): return data[n * size:(n + 1) * size]
def distance(a, b): return sum(abs(x - y) for x, y in zip(a, b)) / size
worst = 0
for n in range(count):
    own = distance(frame(decoded, n), frame(single, n))
    for other in (n - 1, n + 1):
        if 0 <= other < count:
            near = distance(frame(decoded, n), frame(single, other))
            if near <= own:
                sys.exit(f"decoded frame {n + 1} is nearer frame {other + 1} ({near:.2f}) "
                         f"than its own ({own:.2f})")
    worst = max(worst, own)
print(f"farm test: every decoded frame nearest its own (largest distance {worst:.2f}/255)")
EOF
}

flight=(--autopilot --seed 7 --frames 240 --size 160x90)
# A path of 3 s, placed in the farm test's folder and named from there: its frames are counted
# by the program from its keys, 91 at 30 a second and 31 at 10.
cat >"$work/short.path" <<'EOF'
cragfield path 1
seed 7
0 -536.35,40,150.8,70,0 hour 15
1.2 -515,52,128,95,-8,3
3 -470,60,100,140,-4,-2
EOF

# ---- bad input is refused before anything is submitted ----
mkdir "$work/nobin"
touch "$work/a-file"
refusals=(
  # status | message | farm options ... -- program options
  "1|no sbatch on the PATH|PATH=$work/nobin|--out $work/r1|--|${flight[*]}"
  "2|--window|-|--out $work/r2|--|${flight[*]} --window 160x90"
  "2|--target-fps|-|--out $work/r3|--|${flight[*]} --target-fps 30"
  "2|--seed random|-|--out $work/r4|--|--autopilot --seed random --frames 240"
  "2|--record after --: the farm sets it itself|-|--out $work/r5|--|${flight[*]} --record $work/x"
  "2|--frame-range after --: the farm sets it itself|-|--out $work/r6|--|${flight[*]} --frame-range 1-2"
  "2|after the flight's last frame, 240|-|--frames 1-241 --out $work/r7|--|${flight[*]}"
  "2|after the flight's last frame, 1500|-|--frames 1-1501 --out $work/r8|--|--replay $source_dir/bench/flights/tour.flight"
  "1|cannot write there|-|--out $work/a-file/out|--|${flight[*]}"
  "2|--fps-video 10 with --path and --chunks png|-|all --chunks png --out $work/r9|--|--path $work/short.path --fps-video 10"
  "2|--count-frames after --: the farm sets it itself|-|all --out $work/r10|--|--path $work/short.path --count-frames"
  "2|without --frames the farm draws the whole of a --path|-|all --out $work/r11|--|--autopilot --seed 7"
)
for row in "${refusals[@]}"; do
  IFS='|' read -r status message environment out _ options <<<"$row"
  [ "$environment" = - ] && environment=""
  # "all": no --frames, the farm asks the program for the flight's length.
  [[ "$out" == --frames* || "$out" == "all "* ]] || out="--frames 1-240 $out"
  out=${out#all }
  set +e
  # shellcheck disable=SC2086 # the table's fields are word lists
  told=$(env $environment /usr/bin/python3 "$farm" submit $out --chunk 60 --program "$program" \
    -- $options 2>&1)
  got=$?
  set -e
  [ "$got" -eq "$status" ] || fail "status $got, not $status, for: $out -- $options: $told"
  grep -qF -- "$message" <<<"$told" || fail "no '$message' in the refusal of $out -- $options: $told"
  [ -z "$(squeue -h)" ] || fail "a job was submitted for: $out -- $options"
  echo "farm test: refused ($status): $out -- $options"
done

# ---- where the farm finds the program: --program, else beside itself, else the build tree
# beside its source tree, else the PATH; when it cannot, it says where it looked ----
mkdir -p "$work/tree/farm" "$work/tree/build"
cp "$farm" "$work/tree/farm/cragfield-farm"
lookups=(
  # status | message | build/cragfield there | environment | farm options
  "1|cannot find the program cragfield: not at $work/tree/farm/cragfield nor $work/tree/build/cragfield, nor on the PATH; name it with --program PATH|no|PATH=$work/nobin|"
  "1|--program $work/nothing: no program that runs there|yes|-|--program $work/nothing"
  # Found in the build tree: the program itself is asked, and refuses the frame past its flight.
  "2|(asked: $work/tree/build/cragfield --headless |yes|-|"
)
n=0
for row in "${lookups[@]}"; do
  IFS='|' read -r status message build environment options <<<"$row"
  [ "$environment" = - ] && environment=""
  rm -f "$work/tree/build/cragfield"
  [ "$build" = no ] || ln -s "$program" "$work/tree/build/cragfield"
  n=$((n + 1))
  set +e
  # shellcheck disable=SC2086 # the table's fields are word lists
  told=$(env $environment /usr/bin/python3 "$work/tree/farm/cragfield-farm" submit --frames 1-241 \
    --chunk 60 --out "$work/lookup$n" $options -- "${flight[@]}" 2>&1)
  got=$?
  set -e
  [ "$got" -eq "$status" ] || fail "status $got, not $status, for the program's lookup $n: $told"
  grep -qF -- "$message" <<<"$told" || fail "no '$message' in lookup $n: $told"
  [ -z "$(squeue -h)" ] || fail "a job was submitted for lookup $n"
  echo "farm test: the program's lookup $n: status $status, '$message'"
done

# ---- the whole flight in one run: the frames every chunk must reproduce ----
mkdir "$work/single"
"$program" --headless "${flight[@]}" --record "$work/single" >/dev/null
[ "$(find "$work/single" -name 'frame-*.png' | wc -l)" -eq 240 ] || fail "the single run did not write 240 frames"

# ---- run: the chunks here, N at a time, saying as they go how far they are ----
# On a terminal (script gives the run one) a line rewritten in place: in between, chunks
# running; at the end, all done.
out=$work/run-tty
script -qec "$(printf '%q ' "$farm" run -j 2 --frames 1-240 --chunk 60 --chunks png --out "$out" \
  --program "$program" -- "${flight[@]}")" /dev/null >"$work/tty" 2>&1 ||
  fail "run on a terminal: $(cat -v "$work/tty")"
tr '\r' '\n' <"$work/tty" | grep -q "^[0-3] of 4 chunks done, [1-9] running; " ||
  fail "run on a terminal showed no chunk running: $(cat -v "$work/tty")"
grep -q $'\r4 of 4 chunks done, 0 running; 240 of 240 frames *\r*$' "$work/tty" ||
  fail "run on a terminal: no line in place ending all done: $(cat -v "$work/tty")"
for frame in "$work"/single/frame-*.png; do
  cmp -s "$frame" "$out/frames/$(basename "$frame")" || fail "run: $(basename "$frame") differs from the single run's"
done
[ -f "$out/flight.mp4" ] || fail "run on a terminal made no video"
echo "farm test: run -j 2 on a terminal: progress in place, 240 frames equal to the single run's"

# A chunk killed while it draws, its shell, program and ffmpeg at once as a scheduler kills a
# job: by SIGTERM through GNU parallel (this machine as its ssh host ":"), and by SIGKILL here.
# The run says which chunk a signal killed and that the same command resumes; its log blames
# no ffmpeg; the same run again draws that chunk only. Without a terminal, plain lines.
echo : >"$work/hosts"
# The process under $1, at any depth, whose command line holds $2.
process_under() {
  local child
  for child in $(ps -o pid= --ppid "$1"); do
    [[ "$(ps -o args= -p "$child")" == *"$2"* ]] && { echo "$child"; return 0; }
    process_under "$child" "$2" && return 0
  done
  return 1
}
kills=(
  # signal | number and name as said | run's own options
  "TERM|15 (SIGTERM)|--sshloginfile $work/hosts"
  "KILL|9 (SIGKILL)|"
)
n=0
for row in "${kills[@]}"; do
  IFS='|' read -r sig said options <<<"$row"
  n=$((n + 1))
  out=$work/run-kill$n
  # shellcheck disable=SC2206 # the table's field is a word list
  command=("$farm" run -j 1 $options --frames 1-240 --chunk 120 --out "$out" --program "$program" \
    -- "${flight[@]}")
  "${command[@]}" >"$work/killed" 2>&1 &
  runner=$!
  # Chunk 1 draws frames 121-240; its video is under way once ffmpeg has made the file. Its
  # shell, program and ffmpeg, each found by its parent's id (never 0: kill 0 is this group).
  pids=()
  for _ in $(seq 1500); do
    if [ -e "$out/chunks/.chunk-000001.partial.mp4" ] &&
      chunk=$(process_under "$runner" "--frame-range 121-240"); then
      pids=("$(ps -o ppid= -p "$chunk")" "$chunk" "$(ps -o pid= --ppid "$chunk" | head -n 1)")
      pids=("${pids[@]// /}")
      [[ "${pids[0]}" =~ ^[1-9][0-9]*$ && "${pids[2]}" =~ ^[1-9][0-9]*$ ]] && break
    fi
    pids=()
    sleep 0.02
  done
  [ ${#pids[@]} -eq 3 ] && kill "-$sig" "${pids[@]}" ||
    { wait "$runner" || true; fail "run $n: chunk 1 was not caught drawing: $(cat "$work/killed")"; }
  set +e
  wait "$runner"
  got=$?
  set -e
  told=$(cat "$work/killed")
  [ "$got" -eq 1 ] || fail "run $n with chunk 1 killed: status $got: $told"
  for message in \
    "cragfield-farm: chunk 1 (frames 121-240) was killed by signal $said; the other chunks go on" \
    "cragfield-farm: chunk 1 (frames 121-240) was killed by signal $said; running the same cragfield-farm run again resumes it" \
    "cragfield-farm: 1 of 2 chunks done, 0 running, 1 failed; 120 of 240 frames" \
    "cragfield-farm: missing chunk-000001.mp4: nothing encoded; run again chunk 1"; do
    grep -qxF -- "$message" <<<"$told" || fail "run $n: no line '$message' in: $told"
  done
  [[ "$told" != *$'\r'* ]] || fail "run $n: a line in place without a terminal: $(cat -v "$work/killed")"
  grep -q "^chunk 1: killed by signal $said, " "$out/logs/chunk-1.log" ||
    fail "run $n: the chunk's log does not say the signal: $(cat "$out/logs/chunk-1.log")"
  ! grep -q "ffmpeg ended with status" "$out/logs/chunk-1.log" ||
    fail "run $n: the chunk's log blames ffmpeg: $(cat "$out/logs/chunk-1.log")"
  "$farm" status "$out" >"$work/status" || true
  grep -qxF "failed: 1: chunk 1 killed by signal $said" "$work/status" ||
    fail "run $n: status does not name the signal: $(cat "$work/status")"
  "${command[@]}" >"$work/resumed" 2>&1 || fail "run $n again: $(cat "$work/resumed")"
  [ "$(grep -c "^chunk 0: frames" "$out/logs/chunk-0.log")" = 1 ] || fail "run $n again drew chunk 0 again"
  [ "$(grep -c "^chunk 1: frames" "$out/logs/chunk-1.log")" = 2 ] || fail "run $n again did not draw chunk 1"
  [ "$(ffprobe -v error -count_packets -show_entries stream=nb_read_packets -of csv=p=0 \
    "$out/flight.mp4")" = 240 ] || fail "run $n again: the video does not hold 240 frames"
  echo "farm test: run $n: chunk 1 killed by signal $said, named so; the same run again drew it alone"
done

# ---- a camera path, its length counted by the program, named relative to the farm's folder:
# on Slurm in PNG chunks, every frame the single run's to the byte; here in video chunks at
# 10 frames a second, every decoded frame nearest its own of the single run's video ----
headless_path=(--headless --size 160x90 --path short.path)
(cd "$work" && "$program" "${headless_path[@]}" --record "$work/path-single" >/dev/null &&
  "$program" "${headless_path[@]}" --fps-video 10 --video "$work/path-single.mp4" >/dev/null) ||
  fail "the single runs of the path"
paths=(
  # farm command | chunks | frames | the program's rate
  "submit|png|91|"
  "run -j 2|video|31|--fps-video 10"
)
n=0
for row in "${paths[@]}"; do
  IFS='|' read -r command mode count rate <<<"$row"
  n=$((n + 1))
  out=$work/path$n
  # shellcheck disable=SC2086 # the table's fields are word lists
  (cd "$work" && "$farm" $command --chunk 25 --chunks "$mode" --out "$out" --program "$program" \
    -- --size 160x90 --path short.path $rate >"$work/path-told" 2>&1) ||
    fail "$command of the path: $(cat "$work/path-told")"
  drain 180
  [ -f "$out/flight.mp4" ] || fail "$command of the path made no video: $(cat "$work/path-told")"
  grep -qF -- "--path $work/short.path" "$out/chunk.sh" || fail "$command: the path is not named absolute in chunk.sh"
  [ "$(ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames \
    -of csv=p=0 "$out/flight.mp4")" = "$count" ] || fail "$command: the path's video does not hold $count frames"
  if [ "$mode" = png ]; then
    [ "$(find "$out/frames" -name 'frame-*.png' | wc -l)" = "$count" ] || fail "$command: not $count frames"
    for frame in "$work"/path-single/frame-*.png; do
      cmp -s "$frame" "$out/frames/$(basename "$frame")" ||
        fail "$command: the path's $(basename "$frame") differs from the single run's"
    done
    # A chunk runs in whatever folder its machine gives it.
    rm "$out"/frames/frame-00002[6-9].png
    (cd / && bash "$out/chunk.sh" 1 >/dev/null) || fail "chunk 1 of the path run from /"
    for frame in 26 27 28 29; do
      cmp -s "$work/path-single/frame-0000$frame.png" "$out/frames/frame-0000$frame.png" ||
        fail "chunk 1 of the path run from /: frame $frame differs"
    done
  else
    ffmpeg -v error -i "$out/flight.mp4" -f rawvideo -pix_fmt rgb24 "$work/path-decoded.rgb"
    ffmpeg -v error -i "$work/path-single.mp4" -f rawvideo -pix_fmt rgb24 "$work/path-single.rgb"
    nearest "$work/path-decoded.rgb" "$work/path-single.rgb" || fail "$command: the path's frames"
  fi
  echo "farm test: the path by $command in $mode chunks: $count frames, each the single run's"
done

# ---- PNG chunks: one killed in the middle and requeued draws none of its frames again ----
out=$work/png
"$farm" submit --frames 1-240 --chunk 60 --chunks png --throttle 1 --out "$out" \
  --program "$program" -- "${flight[@]}" | tee "$work/submitted"
job=$(sed -n 's/^chunks \([0-9]*\):.*/\1/p' "$work/submitted")
finish_job=$(sed -n 's/^finish \([0-9]*\):.*/\1/p' "$work/submitted")
[ -n "$job" ] && [ -n "$finish_job" ] || fail "submit printed no job ids"
grep -q -- "--array=0-3%1" "$out/chunks.sbatch" || fail "not 4 array tasks, one at a time"

# Chunk 1 draws frames 61-120; stop it once a few are there, before its last.
count_chunk1() {
  local frame count=0
  for frame in $(seq 61 120); do
    [ -e "$out/frames/frame-$(printf %06d "$frame").png" ] && count=$((count + 1))
  done
  echo "$count"
}
for _ in $(seq 1200); do
  [ "$(count_chunk1)" -ge 3 ] && break
  sleep 0.05
done
scancel --signal=KILL "${job}_1"
drawn=$(count_chunk1)
[ "$drawn" -ge 3 ] && [ "$drawn" -lt 60 ] || fail "chunk 1 had $drawn of its 60 frames when stopped"
for _ in $(seq 100); do
  [ -z "$(squeue -h -r -j "${job}_1" -t running 2>/dev/null)" ] && break
  sleep 0.1
done
sleep 0.5 # the last frame in flight when the kill came is either whole or not there
before=$(cd "$out/frames" && stat -c '%n %i %.9Y' frame-*.png)
echo "farm test: chunk 1 stopped with $(count_chunk1) of its 60 frames"
"$farm" status "$out" >"$work/status" || true
cat "$work/status"
grep -q "^failed: 1: chunk 1 (" "$work/status" || fail "status does not name chunk 1 as failed"

scontrol requeue "${job}_1"
drain 180
[ -f "$out/flight.mp4" ] || { cat "$out/logs/finish.log"; fail "the finishing job made no video"; }
grep -q "attempt 2" "$out/logs/chunk-1.log" || fail "chunk 1 did not run a second time"
while read -r name inode time; do
  now=$(stat -c '%i %.9Y' "$out/frames/$name")
  [ "$now" = "$inode $time" ] || fail "$name was drawn again after the requeue ($inode $time, now $now)"
done <<<"$before"
for frame in "$work"/single/frame-*.png; do
  cmp -s "$frame" "$out/frames/$(basename "$frame")" ||
    fail "$(basename "$frame") differs from the single run's"
done
echo "farm test: 240 frames equal to the single run's; $(wc -l <<<"$before") frames kept across the requeue"
# Not through a pipe: grep -q may close it before the farm's last line is written.
"$farm" status "$out" >"$work/status" && grep -q "^done: 4: chunks 0-3" "$work/status" ||
  fail "status: not every chunk done: $(cat "$work/status")"

# The finishing job refuses while a frame is missing, and names it.
mv "$out/frames/frame-000150.png" "$work/"
rm "$out/flight.mp4"
set +e
sbatch --wait --quiet "$out/finish.sbatch" >/dev/null 2>&1
got=$?
set -e
[ "$got" -ne 0 ] || fail "the finishing job succeeded with frame 150 missing"
grep -q "missing frame-000150.png: nothing encoded; run again chunk 2$" "$out/logs/finish.log" ||
  { cat "$out/logs/finish.log"; fail "the finishing job did not name frame 150"; }
[ ! -e "$out/flight.mp4" ] || fail "a video was made with frame 150 missing"
echo "farm test: the finishing job refuses with frame-000150.png missing"

# ---- video chunks joined without re-encoding: no frame lost or doubled at a seam ----
out=$work/video
"$farm" submit --frames 1-240 --chunk 60 --out "$out" --video "$work/flight.mp4" \
  --program "$program" -- "${flight[@]}" >/dev/null
drain 180
[ -f "$work/flight.mp4" ] || { cat "$out/logs/finish.log"; fail "no joined video"; }
frames=$(ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames \
  -of csv=p=0 "$work/flight.mp4")
[ "$frames" = 240 ] || fail "the joined video has $frames frames, not 240"
ffmpeg -v error -i "$work/flight.mp4" -f rawvideo -pix_fmt rgb24 "$work/decoded.rgb"
ffmpeg -v error -i "$work/single/frame-%06d.png" -f rawvideo -pix_fmt rgb24 "$work/single.rgb"
nearest "$work/decoded.rgb" "$work/single.rgb" || fail "the joined video's frames"
rm "$out/chunks/chunk-000002.mp4"
set +e
told=$("$farm" finish "$out" 2>&1)
got=$?
set -e
[ "$got" -eq 1 ] && grep -qF "missing chunk-000002.mp4" <<<"$told" ||
  fail "finish with a chunk missing: status $got: $told"
# The same submit again draws only what is missing: one array task, chunk 2.
"$farm" submit --frames 1-240 --chunk 60 --out "$out" --video "$work/flight.mp4" \
  --program "$program" -- "${flight[@]}" | tee "$work/submitted"
grep -q "^chunks [0-9]*: 1 array task (2 of 4)" "$work/submitted" || fail "not only chunk 2 again"
drain 120
[ "$(grep -c "^chunk 2: " "$out/logs/chunk-2.log")" = 2 ] && [ -f "$out/chunks/chunk-000002.mp4" ] ||
  fail "chunk 2 was not drawn again"
[ "$(grep -c "^chunk 1: " "$out/logs/chunk-1.log")" = 1 ] || fail "chunk 1 was drawn again"
[ "$(ffprobe -v error -count_packets -show_entries stream=nb_read_packets -of csv=p=0 \
  "$work/flight.mp4")" = 240 ] || fail "the video joined again does not hold 240 frames"
echo "farm test: passed"
