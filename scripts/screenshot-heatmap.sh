#!/usr/bin/env bash
# Makes docs/screenshot-heatmap.png: the example recording with the heat map
# of the mean "curious" over the whole recording, 20 cells wide, and a group
# typed into the Group field, photographed in a virtual display.
# BUILD_DIR picks the build (default build/dev).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
source "$root/tests/e2e/xdisplay.sh"
screenshot_begin screenshot-heatmap
start_example_viewer
sleep 1

eval "$(xdotool getwindowgeometry --shell "$window" | grep -E '^(X|Y|WIDTH|HEIGHT)=[0-9]+$')"
layout=$(cd examples && timeout 60 "$probe" panels "$WIDTH" "$HEIGHT")

# Heat map on, its settings and the groups open beside the window.
open_heat_map_and_groups
# The small windows to the right of the main one, inside the picture; the
# colour bar has widened the main one.
eval "$(xdotool getwindowgeometry --shell "$window" | grep -E '^(X|Y|WIDTH|HEIGHT)=[0-9]+$')"
right=$((X + WIDTH + 8))
xdotool windowmove "$(xdotool search --onlyvisible --name '^Heat Map$' | head -n1)" "$right" "$Y"
xdotool windowmove "$(xdotool search --onlyvisible --name '^Groups$' | head -n1)" "$right" $((Y + 300))
sleep 0.5
# Mean of the second emotion, then the whole recording, then 20 cells.
heat_map_mean_with_group "x < 40 and curious > 0.5"
sleep 2

mkdir -p docs
width=$((WIDTH + 8 + 300))
[ $((X + width)) -le 1280 ] || width=$((1280 - X))
timeout 30 "$probe" grab "$root/docs/screenshot-heatmap.png" "$X" "$Y" "$width" "$HEIGHT"
echo "wrote docs/screenshot-heatmap.png"
