#!/usr/bin/env bash
# Runs the built viewer in its own virtual X display and drives it as a user
# would: a window for a good recording, the reader's box for a broken one, the
# "Error found" box for one with bad values, a cancelled open dialog when
# there is no recording, and the example recording played, an agent picked on
# the map and its emotions plotted. Checks each exit status.
# Usage: run_e2e.sh <orvelle binary> <close-window helper> <probe helper> <examples folder>
# Exits 77 (skipped) when Xvfb is not installed.
set -u

source "$(dirname "$(realpath "$0")")/xdisplay.sh"
e2e_begin "$@"
examples=$(realpath "$4")

run_viewer() {
    (cd "$case_dir" && exec timeout 60 "$orvelle") >"$case_dir/log" 2>&1 &
    viewer_pid=$!
}

start_case valid-map
write_walker "$case_dir/emotional_map.xml" 1 0.5 0.75
run_viewer
if window=$(find_window "^emotional_map.xml - Orvelle$" NORMAL); then
    "$closer" "$window" || fail "could not ask the window to close"
    expect_exit 0
else
    fail "no window titled emotional_map.xml - Orvelle"
fi
end_viewer

start_case malformed-map
echo '<orvelle version="1.0"><geographic_bonduaries>' >"$case_dir/emotional_map.xml"
run_viewer
if box=$(find_window "^Orvelle$" DIALOG); then
    press "$box" Return
    expect_exit 1
else
    fail "no information box titled Orvelle"
fi
end_viewer

start_case map-with-errors
write_walker "$case_dir/emotional_map.xml" 1 0.5 1.5
run_viewer
if box=$(find_window "^Error found$" DIALOG); then
    press "$box" Return
    expect_exit 1
else
    fail "no box titled Error found"
fi
end_viewer

start_case dialog-cancelled
run_viewer
if dialog=$(find_window "^Open Emotion Map$" DIALOG); then
    press "$dialog" Escape
    expect_exit 0
else
    fail "no dialog titled Open Emotion Map"
fi
end_viewer

# The example recording as a user meets it: play it, see the agents appear
# on the picture, pause, pick an agent, plot its emotions, close everything.
play_example() {
    local window wx wy play_x play_y sx sy plot circle
    local -a map
    cp "$examples/emotional_map.xml" "$examples/background.png" "$case_dir/"
    run_viewer
    play_until_agents_show "^emotional_map.xml - Orvelle$" "$case_dir" || return
    read -r sx sy <<<"$(field emotionsPlotPushButton "$case_dir/layout")"

    # Paused, the circles stay where the next click finds them.
    click "$play_x" "$play_y"
    sleep 1
    circles_shot paused
    circle=$(field circle "$case_dir/paused.txt")
    if [ "$circle" = none ] || [ -z "$circle" ]; then
        fail "no agent circle to click on"
        return
    fi
    click $circle
    sleep 0.5
    click $((wx + sx)) $((wy + sy))
    if ! plot=$(find_window "^Emotions of the agent 'agent[0-9]+'$" NORMAL); then
        fail "no plot window for the clicked agent"
        return
    fi

    # The program runs on while a plot window is open.
    "$closer" "$window" || fail "could not ask the main window to close"
    sleep 1
    if ! kill -0 "$viewer_pid" 2>/dev/null; then
        fail "the viewer ended while its plot window was open"
        return
    fi
    "$closer" "$plot" || fail "could not ask the plot window to close"
    expect_exit 0
}

start_case example-played
play_example
end_viewer

e2e_end
