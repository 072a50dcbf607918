#!/usr/bin/env bash
# Makes docs/screenshot-heatmap.png: the example recording with the heat map
# of the mean "curious" over the whole recording, 20 cells wide, and a group
# typed into the Group field, photographed in a virtual display.
# BUILD_DIR picks the build (default build/dev).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=${BUILD_DIR:-build/dev}

cmake --build "$build" --target orvelle e2e_probe -j2
viewer="$root/$build/src/orvelle"
probe="$root/$build/tests/e2e/e2e_probe"
source "$root/tests/e2e/xdisplay.sh"

die() {
    echo "screenshot-heatmap: $*" >&2
    exit 1
}

work=$(mktemp -d)
start_example_viewer "$work" "$viewer" || die "the viewer did not come up"
sleep 1

eval "$(xdotool getwindowgeometry --shell "$window" | grep -E '^(X|Y|WIDTH|HEIGHT)=[0-9]+$')"
layout=$(cd examples && timeout 60 "$probe" panels "$WIDTH" "$HEIGHT")
# spot TITLE NAME: the screen point of a control in the small window of that title.
spot() {
    local tool x y
    tool=$(xdotool search --onlyvisible --name "^$1\$" | head -n1)
    [ -n "$tool" ] || die "no window $1"
    eval "$(xdotool getwindowgeometry --shell "$tool" | grep -E '^(X|Y)=[0-9]+$' | sed 's/^/T/')"
    read -r x y <<<"$(sed -n "s/^$2 //p" <<<"$layout")"
    echo "$((TX + x)) $((TY + y))"
}

# Heat map on, its settings and the groups open beside the window.
xdotool windowfocus --sync "$window"
xdotool key h
xdotool key shift+h
sleep 1
xdotool windowfocus --sync "$window"
xdotool key g
sleep 1
# The small windows to the right of the main one, inside the picture; the
# colour bar has widened the main one.
eval "$(xdotool getwindowgeometry --shell "$window" | grep -E '^(X|Y|WIDTH|HEIGHT)=[0-9]+$')"
right=$((X + WIDTH + 8))
xdotool windowmove "$(xdotool search --onlyvisible --name '^Heat Map$' | head -n1)" "$right" "$Y"
xdotool windowmove "$(xdotool search --onlyvisible --name '^Groups$' | head -n1)" "$right" $((Y + 300))
sleep 0.5
# Mean of the second emotion, then the whole recording, then 20 cells.
click $(spot "Heat Map" heatMeasureBox)
sleep 0.5
xdotool key Down Down Return
click $(spot "Heat Map" heatWindowBox)
sleep 0.5
xdotool key Down Down Return
click $(spot "Heat Map" heatCellsBox)
xdotool key ctrl+a
xdotool type 20
xdotool key Return
click $(spot Groups groupField)
xdotool type "x < 40 and curious > 0.5"
xdotool key Return
sleep 2

mkdir -p docs
width=$((WIDTH + 8 + 300))
[ $((X + width)) -le 1280 ] || width=$((1280 - X))
timeout 30 "$probe" grab "$root/docs/screenshot-heatmap.png" "$X" "$Y" "$width" "$HEIGHT"
echo "wrote docs/screenshot-heatmap.png"
