#!/usr/bin/env bash
# Makes docs/screenshot-study.png: a study of three conditions of eight runs
# each (made with the generator, the conditions differing in crowd size)
# in its window, with the difference of two conditions shown and the main
# window's clock half-way, photographed in a virtual display.
# BUILD_DIR picks the build (default build/dev).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
source "$root/tests/e2e/xdisplay.sh"
screenshot_begin screenshot-study generate_recording
start_display "$work" || die "Xvfb did not start: $(cat "$work/xvfb.log")"

generator="$root/$build/tools/generate_recording"
for condition in calm:20 crowded:60 packed:120; do
    name=${condition%%:*}
    agents=${condition##*:}
    mkdir -p "$work/study/$name"
    for seed in $(seq 8); do
        "$generator" --frames 160 --agents "$agents" --emotions 4 --seed "$((seed * 7 + agents))" \
            --background "" --output "$work/study/$name/run$seed.xml" >/dev/null
    done
done

(cd "$work" && exec timeout 120 "$viewer" --study study study/calm/run1.xml) \
    >"$work/viewer.log" 2>&1 &
viewer_pid=$!
main=$(find_window '^run1\.xml - Orvelle$' NORMAL) ||
    die "no viewer window: $(cat "$work/viewer.log")"
study=$(find_window '^Study: study - Orvelle$' NORMAL) ||
    die "no study window: $(cat "$work/viewer.log")"
# The clock half-way through the runs.
xdotool windowfocus --sync "$main"
for _ in $(seq 80); do
    xdotool key Right
done
timeout 10 xdotool windowmove --sync "$study" 0 0
timeout 10 xdotool windowsize --sync "$study" 1100 680
xdotool windowraise "$study"
xdotool windowfocus --sync "$study"
sleep 1
# The difference of the first two conditions.
xdotool key alt+d
sleep 2

eval "$(xdotool getwindowgeometry --shell "$study" | grep -E '^(X|Y|WIDTH|HEIGHT)=[0-9]+$')"
mkdir -p docs
timeout 30 "$probe" grab "$root/docs/screenshot-study.png" "$X" "$Y" "$WIDTH" "$HEIGHT"
echo "wrote docs/screenshot-study.png"
