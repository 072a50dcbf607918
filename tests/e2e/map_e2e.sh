#!/usr/bin/env bash
# The map's controls as a user drives them, on the example recording in a
# virtual X display: Space plays and pauses, Right steps one frame, End jumps
# to the last frame, a click on the time slider's groove seeks, and a click on
# the legend's first emotion hides the agents that feel it most. Each step is
# checked on the screen.
# Usage: map_e2e.sh <orvelle binary> <close-window helper> <probe helper> <examples folder>
# Exits 77 (skipped) when Xvfb is not installed.
set -u

source "$(dirname "$(realpath "$0")")/xdisplay.sh"
e2e_begin "$@"
examples=$(realpath "$4")

cp "$examples/emotional_map.xml" "$examples/background.png" "$work/"
(cd "$work" && exec timeout 90 "$orvelle") >"$work/log" 2>&1 &
viewer_pid=$!

window=$(find_window "^emotional_map.xml - Orvelle$" NORMAL) ||
    fail "no window titled emotional_map.xml - Orvelle"
window_layout "$window" "$work" "$work/layout" ||
    fail "the layout of the window could not be read"
read -r slider_x slider_y slider_w <<<"$(field mapSlider "$work/layout")"
read -r legend_x legend_y <<<"$(field legendEntry "$work/layout")"
legend_hue=$(field legendHue "$work/layout")
[ -n "$slider_w" ] && [ -n "$legend_hue" ] || fail "no time slider or legend in the layout"

shot() {
    timeout 30 "$probe" grab "$work/$1.png" || fail "could not grab the screen"
}
# changed A B: how many pixels of the map differ between two shots.
changed() {
    timeout 30 "$probe" diff "$work/$1.png" "$work/$2.png" "${map[@]}" |
        sed -n 's/^changed-pixels //p'
}

# Keys go to the window, not to a text field: the map takes the focus.
sleep 1
click $((map[0] + 3)) $((map[1] + 3))
sleep 0.5
shot start

press "$window" space
sleep 2.5
shot playing
[ "$(changed start playing)" -ge 200 ] || fail "Space did not play: $(changed start playing)"
press "$window" space
sleep 0.7
shot paused
sleep 1.2
shot still
[ "$(changed paused still)" -le 50 ] || fail "Space did not pause: $(changed paused still)"
echo "PASS: Space plays and pauses"

press "$window" Right
sleep 0.7
shot right
[ "$(changed still right)" -ge 20 ] || fail "Right did not step: $(changed still right)"
echo "PASS: Right steps one frame"

press "$window" End
sleep 0.7
shot end
[ "$(changed right end)" -ge 100 ] || fail "End did not show the last frame: $(changed right end)"
echo "PASS: End shows the last frame"

click $((wx + slider_x + slider_w / 4)) $((wy + slider_y))
sleep 0.7
shot groove
[ "$(changed end groove)" -ge 100 ] || fail "a click on the slider groove did not seek"
echo "PASS: a click on the slider's groove seeks"

before=$(timeout 30 "$probe" hue "$work/groove.png" "$legend_hue" "${map[@]}" |
    sed -n 's/^hue-pixels //p')
click $((wx + legend_x)) $((wy + legend_y))
sleep 0.7
shot legend
after=$(timeout 30 "$probe" hue "$work/legend.png" "$legend_hue" "${map[@]}" |
    sed -n 's/^hue-pixels //p')
[ "$before" -ge 100 ] && [ "$after" -le $((before / 3)) ] ||
    fail "the legend's first emotion did not hide its agents: $before before, $after after"
echo "PASS: a legend entry hides its agents"

"$closer" "$window" || fail "could not ask the window to close"
expect_exit 0
