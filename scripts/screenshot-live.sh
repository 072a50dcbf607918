#!/usr/bin/env bash
# Makes docs/screenshot-live.png: the example recording while a writer is
# still appending its frames, followed with --follow in a virtual display,
# so that the title counts the frames and the live mark shows by the time.
# BUILD_DIR picks the build (default build/dev).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
source "$root/tests/e2e/xdisplay.sh"
screenshot_begin screenshot-live
start_display "$work" || die "Xvfb did not start: $(cat "$work/xvfb.log")"

# The example's frames are 32 lines each after a 13-line head: the file
# starts with 40 of them and grows by one every 0.2 s, never closed.
example="$root/examples/emotional_map.xml"
cp "$root/examples/background.png" "$work/"
live="$work/live.xml"
head -n $((13 + 32 * 40)) "$example" >"$live"
(
    for frame in $(seq 40 200); do
        sed -n "$((14 + 32 * frame)),$((13 + 32 * (frame + 1)))p" "$example" >>"$live"
        sleep 0.2
    done
) &
writer_pid=$!

(cd "$work" && exec timeout 120 "$viewer" --follow live.xml) >"$work/viewer.log" 2>&1 &
viewer_pid=$!
window=$(find_window '^live\.xml \(live, [0-9]+ frames\) - Orvelle$' NORMAL) ||
    die "no viewer window: $(cat "$work/viewer.log")"
sleep 1
# Playing catches up with the writer and waits at the live end.
xdotool windowfocus --sync "$window"
xdotool key space
sleep 4

eval "$(xdotool getwindowgeometry --shell "$window" | grep -E '^(X|Y|WIDTH|HEIGHT)=[0-9]+$')"
mkdir -p docs
timeout 30 "$probe" grab "$root/docs/screenshot-live.png" "$X" "$Y" "$WIDTH" "$HEIGHT"
echo "wrote docs/screenshot-live.png"
