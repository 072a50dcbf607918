#!/usr/bin/env bash
# Makes docs/screenshot.png: the viewer playing the example recording, with
# one agent picked on the map, photographed in a virtual display. Rerun it
# whenever the window's look changes.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

bash scripts/ensure-packages.sh
cmake --preset release >/dev/null
cmake --build --preset release --target orvelle e2e_probe
viewer="$root/build/release/src/orvelle"
probe="$root/build/release/tests/e2e/e2e_probe"
source "$root/tests/e2e/xdisplay.sh"

work=$(mktemp -d)
xvfb_pid=""
viewer_pid=""
cleanup() {
    [ -n "$viewer_pid" ] && kill "$viewer_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

die() {
    echo "screenshot: $*" >&2
    exit 1
}

start_display "$work" || die "Xvfb did not start: $(cat "$work/xvfb.log")"

(cd examples && exec timeout 120 "$viewer") >"$work/viewer.log" 2>&1 &
viewer_pid=$!

window=""
for _ in $(seq 300); do
    window=$(xdotool search --onlyvisible --name '^emotional_map.xml - Orvelle$' 2>/dev/null | head -n1) || true
    [ -n "$window" ] && break
    kill -0 "$viewer_pid" 2>/dev/null || die "the viewer ended: $(cat "$work/viewer.log")"
    sleep 0.1
done
[ -n "$window" ] || die "no viewer window"

eval "$(xdotool getwindowgeometry --shell "$window" | grep -E '^(X|Y|WIDTH|HEIGHT)=[0-9]+$')"
layout=$(cd examples && timeout 60 "$probe" layout "$WIDTH" "$HEIGHT")
field() {
    sed -n "s/^$1 //p" <<<"$layout"
}
read -r px py <<<"$(field playPauseButton)"
read -r -a map <<<"$(field map)"
map[0]=$((map[0] + X))
map[1]=$((map[1] + Y))
# The map before playing, once its picture is drawn, to tell the agents from it.
for _ in $(seq 50); do
    timeout 30 "$probe" grab "$work/before.png" &&
        timeout 30 "$probe" circles "$work/before.png" "$work/before.png" "${map[@]}" |
        grep -qE '^background [0-9]{6,}$' && break
    sleep 0.2
done

click $((X + px)) $((Y + py))
sleep 4
# Paused for the pick, so that the agent stays under the pointer.
click $((X + px)) $((Y + py))
sleep 1
timeout 30 "$probe" grab "$work/paused.png"
circle=$(timeout 30 "$probe" circles "$work/before.png" "$work/paused.png" "${map[@]}" |
    sed -n 's/^circle //p')
[ -n "$circle" ] && [ "$circle" != none ] || die "no agent on the map to pick"
click $circle
click $((X + px)) $((Y + py))
sleep 3

mkdir -p docs
timeout 30 "$probe" grab "$root/docs/screenshot.png" "$X" "$Y" "$WIDTH" "$HEIGHT"
echo "wrote docs/screenshot.png"
