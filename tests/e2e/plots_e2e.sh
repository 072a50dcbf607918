#!/usr/bin/env bash
# Runs the built viewer in its own virtual X display, presses "All" and
# checks the plot window that opens: the point of the frame on the map is
# drawn in the emotion's colour where its time and value put it, and the
# point of a later frame is not drawn yet.
# Usage: plots_e2e.sh <orvelle binary> <close-window helper> <probe helper> <plot probe helper>
# Exits 77 (skipped) when Xvfb is not installed.
set -u

source "$(dirname "$(realpath "$0")")/xdisplay.sh"
e2e_begin "$@"
plotprobe=$(realpath "$4")

geometry() {
    xdotool getwindowgeometry --shell "$1" | sed -n "s/^$2=//p"
}

# One agent, happy at 0.2 in the first frame (which the map shows at once)
# and 0.9 later (a frame every two seconds).
write_walker "$work/emotional_map.xml" 2 0.2 0.5 0.9

(cd "$work" && exec timeout 60 "$orvelle") >"$work/log" 2>&1 &
viewer_pid=$!
window=$(find_window "^emotional_map.xml - Orvelle$" NORMAL) || fail "no main window"
window_layout "$window" "$work" "$work/layout" ||
    fail "the layout of the main window could not be read"
read -r bx by <<<"$(field emotionsPlotAllPushButton "$work/layout")"
click $((wx + bx)) $((wy + by)) || fail "could not click All"
plot=$(find_window "^Average Emotional Intensity$" NORMAL) || fail "no plot window after All"
sleep 1
px=$(geometry "$plot" X)
py=$(geometry "$plot" Y)
pw=$(geometry "$plot" WIDTH)
ph=$(geometry "$plot" HEIGHT)

# where TIME VALUE: the screen point of a plot point.
where() {
    local x y
    read -r x y <<<"$(cd "$work" && timeout 60 "$plotprobe" point "$pw" "$ph" "$1" "$2")" ||
        return 1
    echo "$((px + x)) $((py + y))"
}
read -r sx sy <<<"$(where 0 0.2)" || fail "the plot's layout could not be read"
read -r lx ly <<<"$(where 4 0.9)" || fail "the plot's layout could not be read"
timeout 30 "$probe" grab "$work/plot.png" || fail "could not grab the screen"

# "happy" is red on the map, and so in the plot.
[ "$(timeout 30 "$plotprobe" colour "$work/plot.png" "$sx" "$sy" 3 255 0 0)" = found ] ||
    fail "no red point at $sx $sy for the frame on the map"
[ "$(timeout 30 "$plotprobe" colour "$work/plot.png" "$lx" "$ly" 3 255 0 0)" = missing ] ||
    fail "a red point at $lx $ly for a frame the map has not reached"
echo "PASS: a red point where the frame on the map lies, none for a later frame"

"$closer" "$plot" || fail "could not ask the plot window to close"
"$closer" "$window" || fail "could not ask the main window to close"
expect_exit 0
