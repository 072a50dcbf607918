#!/usr/bin/env bash
# Makes docs/screenshot-export-table.png: the viewer on the example
# recording with File › Export Table… asking which table to write, every kind
# showing, photographed in a virtual display. BUILD_DIR picks the build
# (default build/dev).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
source "$root/tests/e2e/xdisplay.sh"
screenshot_begin screenshot-table
start_example_viewer
sleep 1

eval "$(xdotool getwindowgeometry --shell "$window" | grep -E '^(X|Y|WIDTH|HEIGHT)=[0-9]+$')"
# File, then Export Table by its mnemonic.
xdotool windowfocus --sync "$window"
xdotool key alt+f
sleep 0.5
xdotool key t
question=$(find_window '^Export Table$' DIALOG) || die "no question which table to write"
xdotool windowfocus --sync "$question"
# The frames summary picked.
xdotool key Down Down Down Down
sleep 1

mkdir -p docs
timeout 30 "$probe" grab "$root/docs/screenshot-export-table.png" "$X" "$Y" "$WIDTH" "$HEIGHT"
echo "wrote docs/screenshot-export-table.png"
