#!/usr/bin/env bash
# Makes docs/screenshot.png: the viewer playing the example recording, with
# one agent picked on the map, photographed in a virtual display. Rerun it
# whenever the window's look changes.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

bash scripts/ensure-packages.sh
cmake --preset release >/dev/null
source "$root/tests/e2e/xdisplay.sh"
BUILD_DIR=build/release screenshot_begin screenshot
start_example_viewer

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
