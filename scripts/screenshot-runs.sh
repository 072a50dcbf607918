#!/usr/bin/env bash
# Makes docs/screenshot-runs-group-heatmap.png: the example recording and a
# second run of the same simulation (another seed) side by side, with the
# heat map of the second emotion's mean (curious) over each whole run and a
# group typed into the Group field standing out in both, photographed in a
# virtual display wide enough for both maps with their colour bars.
# BUILD_DIR picks the build (default build/dev).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
source "$root/tests/e2e/xdisplay.sh"
screenshot_begin screenshot-runs generate_recording
# The second run: the example's parameters with another seed.
mkdir "$work/runs"
cp examples/emotional_map.xml examples/background.png "$work/runs/"
(cd "$work/runs" && "$root/$build/tools/generate_recording" --frames 241 --agents 30 \
    --emotions 8 --goals 2 --beliefs 2 --seed 2 --step 0.5 --output second_run.xml \
    --background background_2.png) >/dev/null
XVFB_SCREEN=1920x1080x24 start_display "$work" || die "Xvfb did not start: $(cat "$work/xvfb.log")"
(cd "$work/runs" && exec timeout 120 "$viewer" emotional_map.xml second_run.xml) \
    >"$work/viewer.log" 2>&1 &
viewer_pid=$!
window=$(find_window '^emotional_map\.xml \| second_run\.xml - Orvelle$' NORMAL) ||
    die "no viewer window: $(cat "$work/viewer.log")"
timeout 10 xdotool windowmove --sync "$window" 0 0
timeout 10 xdotool windowsize --sync "$window" 1400 820
sleep 1

layout=$(cd examples && timeout 60 "$probe" panels 1400 820)

# Heat map on, its settings and the groups open beside the window.
open_heat_map_and_groups
eval "$(xdotool getwindowgeometry --shell "$window" | grep -E '^(WIDTH|HEIGHT)=[0-9]+$')"
right=$((WIDTH + 8))
xdotool windowmove "$(xdotool search --onlyvisible --name '^Heat Map$' | head -n1)" "$right" 0
xdotool windowmove "$(xdotool search --onlyvisible --name '^Groups$' | head -n1)" "$right" 260
sleep 0.5
# The second emotion's mean, over the whole run, 20 cells.
heat_map_mean_with_group "x < 40"
sleep 1
# Half-way through both runs.
xdotool windowfocus --sync "$window"
for _ in $(seq 120); do
    xdotool key Right
done
sleep 2

mkdir -p docs
timeout 30 "$probe" grab "$root/docs/screenshot-runs-group-heatmap.png" 0 0 $((right + 300)) "$HEIGHT"
echo "wrote docs/screenshot-runs-group-heatmap.png"
