# Sourced by the end-to-end scripts and the screenshot scripts: a virtual X
# display of their own, a pointer click on it, and the steps the scripts share.

# start_display WORKDIR: starts Xvfb on a free display (a screen of
# XVFB_SCREEN, by default 1280x1024x24), sets xvfb_pid and
# points the viewer's toolkit at it; gives the viewer a home and settings in
# WORKDIR, so that nothing it stores (recent files, the legend) reaches the
# user's. Returns 1 when the server did not start (its log is
# WORKDIR/xvfb.log).
start_display() {
    local work=$1
    # A free display number is chosen by the server itself and written to the
    # fd. Without -noreset the server resets whenever its last client leaves,
    # and a viewer started in that moment cannot connect.
    Xvfb -displayfd 3 -screen 0 "${XVFB_SCREEN:-1280x1024x24}" -nolisten tcp -noreset \
        3>"$work/display" 2>"$work/xvfb.log" &
    xvfb_pid=$!
    for _ in $(seq 100); do
        [ -s "$work/display" ] && break
        sleep 0.1
    done
    [ -s "$work/display" ] || return 1
    export DISPLAY=":$(head -n1 "$work/display")"
    export QT_QPA_PLATFORM=xcb
    export XDG_RUNTIME_DIR="$work/runtime"
    mkdir -m 700 "$XDG_RUNTIME_DIR"
    export HOME="$work/home" XDG_CONFIG_HOME="$work/config"
    mkdir -p "$HOME"
    unset WAYLAND_DISPLAY QT_LOGGING_RULES
}

# click X Y: a left click at that point of the screen.
click() {
    # Waiting for a move to where the pointer already is would never end.
    if [ "$(xdotool getmouselocation | cut -d' ' -f1-2)" != "x:$1 y:$2" ]; then
        timeout 10 xdotool mousemove --sync "$1" "$2" || return 1
    fi
    timeout 10 xdotool click 1
}

# e2e_begin VIEWER CLOSER PROBE ...: what every end-to-end script does first,
# with the arguments it was given. Sets orvelle, closer (the close-window
# helper) and probe to their full paths. Skips (77) without Xvfb and fails
# without the X tools; makes $work, removed on exit with the viewer
# ($viewer_pid) and the display; starts the display; keeps sanitizer reports
# apart from the viewer's own status 1; and keeps the viewer's settings
# (recent files, the legend) in this run.
e2e_begin() {
    orvelle=$(realpath "$1")
    closer=$(realpath "$2")
    probe=$(realpath "$3")
    if ! command -v Xvfb >/dev/null; then
        echo "SKIP: Xvfb is not installed (Debian package xvfb)"
        exit 77
    fi
    local tool
    for tool in xdotool xprop; do
        if ! command -v "$tool" >/dev/null; then
            echo "FAIL: $tool is not installed (Debian packages xdotool, x11-utils)"
            exit 1
        fi
    done

    work=$(mktemp -d)
    xvfb_pid=""
    viewer_pid=""
    trap e2e_cleanup EXIT

    if ! start_display "$work"; then
        echo "FAIL: Xvfb did not start"
        cat "$work/xvfb.log"
        exit 1
    fi
    export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}exitcode=86"
    export UBSAN_OPTIONS="${UBSAN_OPTIONS:+$UBSAN_OPTIONS:}exitcode=86"
    # The toolkit's D-Bus client keeps a buffer to the end on an X display;
    # that leak is the library's, not the viewer's.
    if [[ "${LSAN_OPTIONS:-}" != *suppressions=* ]]; then
        echo "leak:libdbus-1.so" >"$work/lsan.supp"
        export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$work/lsan.supp"
    fi
    # What the viewer writes on standard error is checked line by line.
    export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}print_suppressions=0"
    failures=0
    case_name=""
}

# fail MESSAGE: reports a failed check with what the viewer wrote (the log in
# the case's folder, or in $work). Within a case (start_case) the script goes
# on with the next case and e2e_end fails; outside cases it ends here.
fail() {
    echo "FAIL: ${case_name:+$case_name: }$*"
    echo "--- viewer output:"
    cat "${case_dir:-$work}/log"
    [ -n "$case_name" ] || exit 1
    failures=$((failures + 1))
}

# start_case NAME: a fresh folder, $case_dir, for the next viewer.
start_case() {
    case_name=$1
    case_dir="$work/$case_name"
    mkdir "$case_dir"
}

# expect_exit STATUS: waits for the viewer (bounded by its own timeout) and
# passes the case (or the script's last check) when it ends with STATUS.
expect_exit() {
    local status
    wait "$viewer_pid"
    status=$?
    viewer_pid=""
    if [ "$status" -eq 124 ]; then
        fail "the viewer did not end"
        return 1
    fi
    if [ "$status" -ne "$1" ]; then
        fail "exit status $status, expected $1"
        return 1
    fi
    echo "PASS: ${case_name:-the viewer ended with status $1}"
}

# e2e_end: the script's status, once every case has run.
e2e_end() {
    [ "$failures" -eq 0 ] || exit 1
}

# press WINDOW KEY: without a window manager nobody gives the keyboard focus,
# so the window takes it first.
press() {
    xdotool windowfocus --sync "$1" key "$2"
}

# A viewer is still running here only when a check has failed.
e2e_cleanup() {
    [ -n "$viewer_pid" ] && kill "$viewer_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}

# window_layout WINDOW FOLDER LAYOUT: where the window lies (wx, wy) and where
# its controls are: the probe ($probe) lays the same window out off screen in
# FOLDER (so it opens the same recording) and writes LAYOUT; map=(x y w h) is
# the map's area on the screen.
window_layout() {
    local geometry
    geometry=$(xdotool getwindowgeometry --shell "$1")
    wx=$(sed -n 's/^X=//p' <<<"$geometry")
    wy=$(sed -n 's/^Y=//p' <<<"$geometry")
    (cd "$2" && timeout 60 "$probe" layout "$(sed -n 's/^WIDTH=//p' <<<"$geometry")" \
        "$(sed -n 's/^HEIGHT=//p' <<<"$geometry")") >"$3" 2>>"$2/log" || return 1
    read -r -a map <<<"$(sed -n 's/^map //p' "$3")"
    map[0]=$((map[0] + wx))
    map[1]=$((map[1] + wy))
}

# find_window PATTERN TYPE: prints the id of the visible window whose title
# matches the extended regular expression PATTERN (anchor it for an exact
# title) and whose window type is TYPE (NORMAL or DIALOG), waiting up to 30 s
# or until the viewer ($viewer_pid) has ended.
find_window() {
    local pattern=$1 type=$2 id name
    for _ in $(seq 300); do
        kill -0 "$viewer_pid" 2>/dev/null || return 1
        for id in $(xdotool search --onlyvisible --name "$pattern" 2>/dev/null); do
            # The search ignores case; the title must match with its case.
            name=$(xdotool getwindowname "$id" 2>/dev/null)
            [[ "$name" =~ $pattern ]] || continue
            if xprop -id "$id" _NET_WM_WINDOW_TYPE 2>/dev/null |
                grep -q "_NET_WM_WINDOW_TYPE_${type}\b"; then
                echo "$id"
                return 0
            fi
        done
        sleep 0.1
    done
    return 1
}

# A viewer left over by a failed check must not outlive its case.
end_viewer() {
    if [ -n "$viewer_pid" ]; then
        kill "$viewer_pid" 2>/dev/null
        # Its status is that of the kill; a script under set -e goes on.
        wait "$viewer_pid" 2>/dev/null || true
        viewer_pid=""
    fi
}

# screenshot_begin NAME TARGET...: what every screenshot script does first,
# from the top of the checkout ($root): builds the viewer, the probe and the
# TARGETs in $build (BUILD_DIR, by default build/dev), sets viewer and probe
# to their full paths, makes $work and arranges that the viewer, a writer
# ($writer_pid), the display and $work all go when the script exits, which
# keeps its status.
screenshot_begin() {
    shot_name=$1
    shift
    build=${BUILD_DIR:-build/dev}
    cmake --build "$build" --target orvelle e2e_probe "$@" -j2
    viewer="$root/$build/src/orvelle"
    probe="$root/$build/tests/e2e/e2e_probe"
    work=$(mktemp -d)
    xvfb_pid=""
    viewer_pid=""
    writer_pid=""
    trap screenshot_end EXIT
}

# A viewer ended by a signal makes its wait fail; the rest still goes.
screenshot_end() {
    local status=$?
    set +e
    end_viewer
    [ -n "$writer_pid" ] && kill "$writer_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
    exit "$status"
}

# die MESSAGE: ends a screenshot script, saying why.
die() {
    echo "$shot_name: $*" >&2
    exit 1
}

# start_example_viewer: the display of a screenshot script in $work and the
# viewer on the example recording, its window's id in $window; the script
# ends when either does not come up.
start_example_viewer() {
    start_display "$work" || die "Xvfb did not start: $(cat "$work/xvfb.log")"
    (cd examples && exec timeout 120 "$viewer") >"$work/viewer.log" 2>&1 &
    viewer_pid=$!
    window=$(find_window '^emotional_map\.xml - Orvelle$' NORMAL) ||
        die "no viewer window: $(cat "$work/viewer.log")"
}

# spot TITLE NAME: the screen point of a control in the small window of that
# title, from the probe's panels layout in $layout.
spot() {
    local tool x y
    tool=$(xdotool search --onlyvisible --name "^$1\$" | head -n1)
    [ -n "$tool" ] || die "no window $1"
    eval "$(xdotool getwindowgeometry --shell "$tool" | grep -E '^(X|Y)=[0-9]+$' | sed 's/^/T/')"
    read -r x y <<<"$(sed -n "s/^$2 //p" <<<"$layout")"
    echo "$((TX + x)) $((TY + y))"
}

# open_heat_map_and_groups: the heat map on in the window $window, with its
# settings and the groups open beside it.
open_heat_map_and_groups() {
    xdotool windowfocus --sync "$window"
    xdotool key h
    xdotool key shift+h
    sleep 1
    xdotool windowfocus --sync "$window"
    xdotool key g
    sleep 1
}

# heat_map_mean_with_group GROUP: in the open settings, the mean of the
# second emotion over the whole recording in 20 cells, and GROUP typed into
# the Group field.
heat_map_mean_with_group() {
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
    xdotool type "$1"
    xdotool key Return
}

# field NAME FILE: the rest of FILE's line that starts with NAME.
field() {
    sed -n "s/^$1 //p" "$2"
}

# write_walker FILE SECONDS INTENSITY...: a recording of one agent, "walker",
# over a 100 x 50 area: a frame every SECONDS from 0, one for each INTENSITY
# of its "happy", each a step right and up from (10, 20).
write_walker() {
    local file=$1 seconds=$2 step=0 intensity
    shift 2
    {
        cat <<XML
<?xml version="1.0" encoding="UTF-8"?>
<orvelle version="1.0">
  <geographic_bonduaries>
    <type>2d_carthesian</type>
    <lower_left><x>0</x><y>0</y></lower_left>
    <upper_right><x>100</x><y>50</y></upper_right>
  </geographic_bonduaries>
  <frame_set time_units="seg" size="$#">
XML
        for intensity in "$@"; do
            printf '    <f t="%s"><a n="walker" c="%s %s"><el><e n="happy" i="%s"/></el></a></f>\n' \
                "$((step * seconds))" "$((10 + 2 * step))" "$((20 + step))" "$intensity"
            step=$((step + 1))
        done
        echo "  </frame_set>"
        echo "</orvelle>"
    } >"$file"
}

# circles_shot NAME: the screen now as $case_dir/NAME.png, and what changed
# in the map's area since $case_dir/before.png in $case_dir/NAME.txt.
circles_shot() {
    timeout 30 "$probe" grab "$case_dir/$1.png" &&
        timeout 30 "$probe" circles "$case_dir/before.png" "$case_dir/$1.png" "${map[@]}" \
            >"$case_dir/$1.txt"
}

# play_until_agents_show TITLE FOLDER: the viewer's window titled TITLE (an
# extended regular expression; its recording lies in FOLDER) shows the
# recording's background picture; a click on its play button brings circles
# in several emotion colours onto the map, which still shows its picture
# around them. Sets window, wx, wy, map (see window_layout) and play_x,
# play_y (the play button's screen point); the layout is $case_dir/layout
# and the shots lie beside it. Reports a failure and returns 1 otherwise.
play_until_agents_show() {
    local i px py
    if ! window=$(find_window "$1" NORMAL); then
        fail "no window titled '$1'"
        return 1
    fi
    # The viewer asks to be maximised, which needs a window manager; the
    # size a maximised window gets here gives the map its room.
    timeout 10 xdotool windowsize --sync "$window" 1200 900
    # The same window laid out off screen tells where its controls are.
    if ! window_layout "$window" "$2" "$case_dir/layout"; then
        fail "the layout of the window could not be read"
        return 1
    fi
    read -r px py <<<"$(field playPauseButton "$case_dir/layout")"
    play_x=$((wx + px))
    play_y=$((wy + py))

    # Before playing, the map shows the picture and no agent.
    for i in $(seq 50); do
        circles_shot before && [ "$(field background "$case_dir/before.txt")" -ge 100000 ] && break
        sleep 0.2
    done
    if ! [ "$(field background "$case_dir/before.txt")" -ge 100000 ]; then
        fail "the map does not show the recording's background picture"
        return 1
    fi

    click "$play_x" "$play_y"
    # Circles in several emotion colours appear on the picture within a few
    # frames (two frames a second).
    for i in $(seq 30); do
        sleep 0.5
        circles_shot playing &&
            [ "$(field emotion-pixels "$case_dir/playing.txt")" -ge 300 ] &&
            [ "$(field hues "$case_dir/playing.txt")" -ge 2 ] && break
    done
    if ! [ "$(field emotion-pixels "$case_dir/playing.txt")" -ge 300 ] ||
        ! [ "$(field hues "$case_dir/playing.txt")" -ge 2 ]; then
        fail "no agents in emotion colours on the map: $(tr '\n' ' ' <"$case_dir/playing.txt")"
        return 1
    fi
    # Only the map area changed colour: the picture still shows around them.
    if ! [ "$(field emotion-pixels "$case_dir/playing.txt")" -lt 20000 ]; then
        fail "the map lost its picture: $(tr '\n' ' ' <"$case_dir/playing.txt")"
        return 1
    fi
}
