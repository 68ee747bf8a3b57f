#!/usr/bin/env bash
# trace_compare.sh REV [ARGS...]: the GL calls of the work tree's program against revision
# REV's, call for call, traced with apitrace under an Xvfb of its own. ARGS are the run's
# options (default: three windowed frames of the designed program on a steady clock). Object
# addresses differ from run to run and are left out of the comparison, and so are the shader
# texts' lines after their first (a text's comments and another light's code may change
# without changing a call); whether the texts differ is said on a line of its own. Exits 1 on
# a difference of calls.
set -euo pipefail
cd "$(dirname "$0")/.."
rev=${1:?usage: scripts/trace_compare.sh REV [ARGS...]}
shift
args=("$@")
[ ${#args[@]} -gt 0 ] || args=(--window 640x360 --frames 3 --ticks 0 --frame-ms 16)
export CRAGFIELD_NO_ERROR_BOXES=1

dpkg-query -W -f='${Status}' apitrace 2>/dev/null | grep -q 'install ok installed' ||
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends apitrace >/dev/null
bash scripts/build.sh --target cragfield >/dev/null

hash=$(git rev-parse --short "$rev")
old=$(bash scripts/revision_build.sh "$rev")

work=$(mktemp -d)
display=$((70 + RANDOM % 20))
Xvfb ":$display" -screen 0 1280x720x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT
sleep 1
for side in old new; do
  program=$old
  [ $side = new ] && program=build/cragfield
  DISPLAY=":$display" apitrace trace -o "$work/$side.trace" "$program" "${args[@]}" >/dev/null 2>&1
  apitrace dump --color=never "$work/$side.trace" >"$work/$side.dump"
  # A call's line begins with its number; a text's further lines do not.
  sed -nE '/^[0-9]+ /{s/^[0-9]+ //; s/0x[0-9a-f]+/0x_/g; p}' "$work/$side.dump" >"$work/$side.calls"
done
if cmp -s "$work/old.dump" "$work/new.dump" ||
   diff <(sed -E 's/^[0-9]+ //; s/0x[0-9a-f]+/0x_/g; /process.name/d' "$work/old.dump") \
        <(sed -E 's/^[0-9]+ //; s/0x[0-9a-f]+/0x_/g; /process.name/d' "$work/new.dump") >/dev/null; then
  echo "shader texts: identical"
else
  echo "shader texts: changed (the calls are compared below)"
fi
calls=$(grep -c '^gl' "$work/new.calls" || true)
if diff -q "$work/old.calls" "$work/new.calls" >/dev/null; then
  echo "identical: $calls GL calls (${args[*]})"
else
  diff "$work/old.calls" "$work/new.calls" | head -40
  echo "differ (${args[*]})"
  exit 1
fi
