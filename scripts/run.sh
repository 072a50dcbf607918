#!/usr/bin/env bash
# Builds the viewer and starts it on the example recording (run from the
# examples folder, where it finds emotional_map.xml by itself).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/ensure-packages.sh
cmake --preset release >/dev/null
cmake --build --preset release --target orvelle

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ "${QT_QPA_PLATFORM:-}" != "offscreen" ]; then
    echo "No display: set DISPLAY, or start a virtual one first, e.g. 'Xvfb :99 & export DISPLAY=:99'." >&2
    exit 1
fi
cd examples
exec ../build/release/src/orvelle
