#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the viewer need, but
# only those that are missing, so a prepared machine is left untouched.
set -euo pipefail

packages=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-base-dev-tools libgl-dev libx11-dev
    xvfb xauth xdotool x11-utils x11-apps imagemagick
    clang libclang-rt-14-dev
    libexpat1-dev libqcustomplot-dev qt6-svg-dev zlib1g-dev libqt6sql6-sqlite
    ffmpeg poppler-utils
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "Missing packages (${missing[*]}) and no sudo to install them." >&2; exit 1; }
    sudo="sudo"
fi
echo "Installing: ${missing[*]}"
$sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
