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
build=${BUILD_DIR:-build/dev}

cmake --build "$build" --target orvelle e2e_probe generate_recording -j2
viewer="$root/$build/src/orvelle"
probe="$root/$build/tests/e2e/e2e_probe"
generator="$root/$build/tools/generate_recording"
source "$root/tests/e2e/xdisplay.sh"

die() {
    echo "screenshot-runs: $*" >&2
    exit 1
}

work=$(mktemp -d)
xvfb_pid=""
viewer_pid=""
finish() {
    # A viewer ended by a signal makes its wait fail; the rest still goes.
    set +e
    end_viewer
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null
        wait "$xvfb_pid" 2>/dev/null
        xvfb_pid=""
    fi
    rm -rf "$work"
}
trap finish EXIT
# The second run: the example's parameters with another seed.
mkdir "$work/runs"
cp examples/emotional_map.xml examples/background.png "$work/runs/"
(cd "$work/runs" && "$generator" --frames 241 --agents 30 --emotions 8 --goals 2 --beliefs 2 \
    --seed 2 --step 0.5 --output second_run.xml --background background_2.png) >/dev/null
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
eval "$(xdotool getwindowgeometry --shell "$window" | grep -E '^(WIDTH|HEIGHT)=[0-9]+$')"
right=$((WIDTH + 8))
xdotool windowmove "$(xdotool search --onlyvisible --name '^Heat Map$' | head -n1)" "$right" 0
xdotool windowmove "$(xdotool search --onlyvisible --name '^Groups$' | head -n1)" "$right" 260
sleep 0.5
# The second emotion's mean, over the whole run, 20 cells.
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
xdotool type "x < 40"
xdotool key Return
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
