#!/usr/bin/env bash
# Builds orvelle-render and runs it with the given arguments, relative to the
# directory this script was started from; needs no display. Without
# arguments it makes demo.gif here, a movie of the example recording.
set -euo pipefail
here="$(pwd)"
root="$(cd "$(dirname "$0")/.." && pwd)"

(
    cd "$root"
    bash scripts/ensure-packages.sh
    cmake --preset release >/dev/null
    cmake --build --preset release --target orvelle-render >/dev/null
)

if [ $# -eq 0 ]; then
    set -- "$root/examples/emotional_map.xml" --video demo.gif \
        --size 480x270 --fps 10 --legend
fi
cd "$here"
exec "$root/build/release/src/orvelle-render" "$@"
