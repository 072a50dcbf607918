#!/usr/bin/env bash
# Ending the real viewer in its own virtual X display whatever its reading
# thread waits for: a followed pipe whose writer has gone, reloaded with F5,
# then Ctrl+Q or SIGTERM; a followed pipe no writer has opened yet, then
# SIGTERM; and SIGTERM while a table is being written, which leaves no part
# of it. Each time the viewer is gone within a second.
# Usage: end_e2e.sh <orvelle binary> <close-window helper> <probe helper>
# Exits 77 (skipped) when Xvfb is not installed.
set -u

source "$(dirname "$(realpath "$0")")/xdisplay.sh"
e2e_begin "$@"

# run_viewer ARGS...: the viewer started in the case's folder; orvelle_pid is
# the viewer itself (viewer_pid is the timeout around it).
run_viewer() {
    (cd "$case_dir" && exec timeout 90 "$orvelle" "$@") >"$case_dir/log" 2>&1 &
    viewer_pid=$!
    orvelle_pid=""
    for _ in $(seq 100); do
        orvelle_pid=$(cat /proc/"$viewer_pid"/task/*/children 2>/dev/null)
        [ -n "$orvelle_pid" ] && break
        sleep 0.05
    done
}

# gone_within_a_second STATUS: the viewer ends within a second of now, with
# STATUS.
gone_within_a_second() {
    local start gone_ms
    start=$(date +%s%N)
    while kill -0 "$orvelle_pid" 2>/dev/null; do
        gone_ms=$((($(date +%s%N) - start) / 1000000))
        [ "$gone_ms" -gt 1000 ] && break
        sleep 0.02
    done
    gone_ms=$((($(date +%s%N) - start) / 1000000))
    if [ "$gone_ms" -gt 1000 ]; then
        fail "the viewer was still there ${gone_ms} ms later"
        return 1
    fi
    expect_exit "$1"
}

# finished_pipe_reloaded NAME KEY SIGNAL STATUS: a followed pipe's writer
# writes a whole recording and goes; F5 reloads the pipe, whose reader waits
# for a writer that never comes. KEY (or SIGNAL, when KEY is empty) ends
# the viewer, with STATUS.
finished_pipe_reloaded() {
    local window
    start_case "$1"
    mkfifo "$case_dir/pipe"
    write_walker "$case_dir/walker.xml" 1 0.5 0.75 0.8
    run_viewer --follow pipe
    cat "$case_dir/walker.xml" >"$case_dir/pipe"
    if ! window=$(find_window "^pipe - Orvelle$" NORMAL); then
        fail "no window titled pipe - Orvelle"
        return
    fi
    press "$window" F5
    sleep 0.5
    if [ -n "$2" ]; then
        press "$window" "$2"
    else
        kill -"$3" "$orvelle_pid"
    fi
    gone_within_a_second "$4"
}

finished_pipe_reloaded finished-pipe-reloaded-quit ctrl+q "" 0
end_viewer
finished_pipe_reloaded finished-pipe-reloaded-sigterm "" TERM 143
end_viewer

start_case pipe-without-writer-sigterm
mkfifo "$case_dir/pipe"
run_viewer --follow pipe
if find_window "Orvelle" NORMAL >/dev/null; then
    sleep 0.5
    kill -TERM "$orvelle_pid"
    gone_within_a_second 143
else
    fail "no viewer window while the pipe has no writer"
fi
end_viewer

# write_large FILE FRAMES AGENTS: a recording whose tables take seconds to write.
write_large() {
    awk -v frames="$2" -v agents="$3" 'BEGIN {
        print "<?xml version=\"1.0\"?><orvelle version=\"1.0\"><geographic_bonduaries>"
        print "<type>2d_carthesian</type><lower_left><x>0</x><y>0</y></lower_left>"
        print "<upper_right><x>100</x><y>100</y></upper_right></geographic_bonduaries>"
        print "<frame_set time_units=\"seg\">"
        for (f = 0; f < frames; f++) {
            printf "<f t=\"%d\">", f
            for (a = 0; a < agents; a++)
                printf "<a n=\"agent%d\" c=\"%d %d\"><el><e n=\"happy\" i=\"0.5\"/>" \
                    "<e n=\"sad\" i=\"0.25\"/></el></a>", a, a % 100, f % 100
            print "</f>"
        }
        print "</frame_set></orvelle>"
    }' >"$1"
}

# Every table into one database, and SIGTERM while it is written: the
# viewer goes at once and neither the database nor a hidden part of it stays.
table_written_sigterm() {
    local window chooser saver progress
    start_case table-written-sigterm
    write_large "$case_dir/run.xml" 2000 300
    run_viewer run.xml
    if ! window=$(find_window "^run.xml - Orvelle$" NORMAL); then
        fail "no window titled run.xml - Orvelle"
        return
    fi
    xdotool windowfocus --sync "$window" key alt+f t
    if ! chooser=$(find_window "^Export Table of run.xml$" DIALOG); then
        fail "Export Table asked nothing"
        return
    fi
    # The last choice: every table in one database.
    press "$chooser" End
    press "$chooser" Return
    if ! saver=$(find_window "^Export Table of run.xml$" DIALOG); then
        fail "no file was asked for"
        return
    fi
    press "$saver" Return
    if ! progress=$(find_window "^Export Table$" DIALOG); then
        fail "the table's progress did not show"
        return
    fi
    kill -TERM "$orvelle_pid"
    gone_within_a_second 143 || return
    local left
    left=$(find "$case_dir" -name '*.sqlite*' -o -name '*.part' | tr '\n' ' ')
    [ -z "$left" ] || fail "the interrupted table left $left"
}

table_written_sigterm
end_viewer

e2e_end
