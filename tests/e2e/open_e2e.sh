#!/usr/bin/env bash
# Opening recordings as a user does, with the real viewer in its own virtual
# X display: a file named on the command line from another folder (its
# background picture lies beside it and is named relatively), a second
# recording opened with Ctrl+O while the first plays, and a named file that
# does not exist (its box, status 1 and one line on standard error); and a
# close of the window while a reload runs, and while a cancelled one ends.
# Usage: open_e2e.sh <orvelle binary> <close-window helper> <probe helper> <examples folder>
# Exits 77 (skipped) when Xvfb is not installed.
set -u

source "$(dirname "$(realpath "$0")")/xdisplay.sh"
e2e_begin "$@"
examples=$(realpath "$4")

# open_case NAME: a case whose viewer starts from its folder "elsewhere".
open_case() {
    start_case "$1"
    mkdir "$case_dir/elsewhere"
}

# run_viewer ARGS...: the viewer started from the case's "elsewhere" folder.
run_viewer() {
    (cd "$case_dir/elsewhere" && exec timeout 90 "$orvelle" "$@") \
        >"$case_dir/log" 2>"$case_dir/err" &
    viewer_pid=$!
}

# The example recording in a folder of its own, opened by name from another
# folder: its picture is found beside it. Then, while it plays, Ctrl+O opens
# a second recording, which replaces it.
open_from_elsewhere() {
    local window wx wy play_x play_y i second
    local -a map
    mkdir "$case_dir/recording"
    cp "$examples/emotional_map.xml" "$examples/background.png" "$case_dir/recording/"
    grep -q '<bg>background.png</bg>' "$case_dir/recording/emotional_map.xml" || {
        fail "the example recording no longer names its picture relatively"
        return
    }
    second="$case_dir/recording/second.xml"
    sed 's|<bg>background.png</bg>||' "$examples/emotional_map.xml" >"$second"

    run_viewer ../recording/emotional_map.xml
    play_until_agents_show "^emotional_map.xml - Orvelle$" "$case_dir/recording" || return

    xdotool windowfocus --sync "$window" key ctrl+o
    if ! dialog=$(find_window "^Open Emotion Map$" DIALOG); then
        fail "Ctrl+O opened no dialog titled Open Emotion Map"
        return
    fi
    # The file name field has the focus.
    xdotool windowfocus --sync "$dialog" type --delay 5 "$second"
    xdotool windowfocus --sync "$dialog" key Return
    if ! find_window "^second.xml - Orvelle$" NORMAL >/dev/null; then
        fail "the second recording did not replace the first"
        return
    fi
    # Without its picture the map is white but for the agents: the first
    # recording and its picture are gone.
    for i in $(seq 30); do
        timeout 30 "$probe" grab "$case_dir/replaced.png" &&
            timeout 30 "$probe" circles "$case_dir/replaced.png" "$case_dir/replaced.png" \
                "${map[@]}" >"$case_dir/white.txt" &&
            [ "$(field background "$case_dir/white.txt")" -lt 20000 ] && break
        sleep 0.2
    done
    if ! [ "$(field background "$case_dir/white.txt")" -lt 20000 ]; then
        fail "the map still shows the first recording's picture: $(tr '\n' ' ' <"$case_dir/white.txt")"
        return
    fi

    "$closer" "$window" || fail "could not ask the window to close"
    expect_exit 0
}

open_case open-from-elsewhere
open_from_elsewhere
end_viewer

open_case named-file-missing
run_viewer missing.xml
if box=$(find_window "^Orvelle$" DIALOG); then
    press "$box" Return
    if expect_exit 1; then
        expected="orvelle: missing.xml: Parse error at line 0, column 0: No such file or directory"
        if [ "$(grep -v '^QStandardPaths' "$case_dir/err")" != "$expected" ]; then
            fail "standard error is not the one line '$expected': $(cat "$case_dir/err")"
        fi
    fi
else
    fail "no information box titled Orvelle"
fi
end_viewer

open_case named-file-with-errors
printf '%s\n' '<?xml version="1.0"?><orvelle version="1.0"><geographic_bonduaries><type>2d_carthesian</type><lower_left><x>0</x><y>0</y></lower_left><upper_right><x>10</x><y>10</y></upper_right></geographic_bonduaries><frame_set time_units="sec"><f t="0"><a n="a" c="1 1"><el><e n="happy" i="0.5"/></el></a></f></frame_set></orvelle>' \
    >"$case_dir/elsewhere/bad.xml"
run_viewer bad.xml
if box=$(find_window "^Error found$" DIALOG); then
    press "$box" Return
    if expect_exit 1; then
        grep -q "^orvelle: bad.xml: Error: the times units sec is not supported. Try 'seg'$" \
            "$case_dir/err" || fail "standard error does not say why: $(cat "$case_dir/err")"
    fi
else
    fail "no box titled Error found"
fi
end_viewer

# write_large FILE FRAMES AGENTS: a recording that takes seconds to load.
write_large() {
    awk -v frames="$2" -v agents="$3" 'BEGIN {
        print "<?xml version=\"1.0\"?><orvelle version=\"1.0\"><geographic_bonduaries>"
        print "<type>2d_carthesian</type><lower_left><x>0</x><y>0</y></lower_left>"
        print "<upper_right><x>100</x><y>100</y></upper_right></geographic_bonduaries>"
        print "<frame_set time_units=\"seg\">"
        for (f = 0; f < frames; f++) {
            printf "<f t=\"%d\">", f
            for (a = 0; a < agents; a++)
                printf "<a n=\"agent%d\" c=\"%d %d\"><el><e n=\"happy\" i=\"0.5\"/></el>" \
                    "<gl><g>find food</g></gl><bl><b>the lake</b></bl></a>", a, a % 100, f % 100
            print "</f>"
        }
        print "</frame_set></orvelle>"
    }' >"$1"
}

# close_during_reload NAME CANCEL_FIRST: a small recording is shown, the file
# grows large and F5 reloads it; once the load's progress shows, the window is
# asked to close (after Escape has cancelled the load when CANCEL_FIRST is 1).
# The window goes within a second and the viewer ends with status 0.
close_during_reload() {
    local window progress start gone_ms
    open_case "$1"
    write_walker "$case_dir/elsewhere/run.xml" 1 0.5 0.75
    run_viewer run.xml
    if ! window=$(find_window "^run.xml - Orvelle$" NORMAL); then
        fail "no window titled run.xml - Orvelle"
        return
    fi
    write_large "$case_dir/elsewhere/run.xml" 3000 200
    press "$window" F5
    if ! progress=$(find_window "^Loading run.xml$" DIALOG); then
        fail "the reload showed no progress"
        return
    fi
    [ "$2" = 1 ] && press "$progress" Escape
    start=$(date +%s%N)
    "$closer" "$window" || fail "could not ask the window to close"
    while xdotool search --onlyvisible --name "^run.xml - Orvelle$" >/dev/null 2>&1; do
        gone_ms=$((($(date +%s%N) - start) / 1000000))
        [ "$gone_ms" -gt 1000 ] && break
        sleep 0.05
    done
    gone_ms=$((($(date +%s%N) - start) / 1000000))
    if [ "$gone_ms" -gt 1000 ]; then
        fail "the window was still there ${gone_ms} ms after the close"
        return
    fi
    expect_exit 0
}

close_during_reload close-during-load 0
end_viewer
close_during_reload close-during-cancelled-load 1
end_viewer

e2e_end
