# Sourced by the end-to-end test and scripts/screenshot.sh: a virtual X
# display of their own and a pointer click on it.

# start_display WORKDIR: starts Xvfb on a free display, sets xvfb_pid and
# points the viewer's toolkit at it. Returns 1 when the server did not start
# (its log is WORKDIR/xvfb.log).
start_display() {
    local work=$1
    # A free display number is chosen by the server itself and written to the
    # fd. Without -noreset the server resets whenever its last client leaves,
    # and a viewer started in that moment cannot connect.
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset \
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
