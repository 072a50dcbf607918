#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the viewer need, but
# only those that are missing, so a prepared machine is left untouched.
set -euo pipefail

packages=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-base-dev-tools libgl-dev libx11-dev
    xvfb xauth xdotool x11-utils x11-apps imagemagick
    clang libclang-rt-14-dev
    libexpat1-dev libqcustomplot-dev qt6-svg-dev zlib1g-dev libsqlite3-dev
    ffmpeg poppler-utils
    python3-dev pybind11-dev python3-numpy python3-pandas python3-pytest
    slurm-wlm munge
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done

# libexpat1 is kept at the newest version offered: older ones of Debian 12
# expand entities by recursion, and security fixes keep coming.
upgrades=()
expat_installed=$(dpkg-query -W -f='${Version}' libexpat1 2>/dev/null || true)
expat_candidate=$(apt-cache policy libexpat1 2>/dev/null | awk '/Candidate:/ { print $2 }' || true)
if [ -n "$expat_installed" ] && [ -n "$expat_candidate" ] && [ "$expat_candidate" != "(none)" ] &&
    [ "$expat_installed" != "$expat_candidate" ]; then
    # The development files must have the library's exact version.
    upgrades+=(libexpat1)
    dpkg-query -W -f='${Status}' libexpat1-dev 2>/dev/null | grep -q "install ok installed" &&
        upgrades+=(libexpat1-dev)
fi
[ ${#missing[@]} -eq 0 ] && [ ${#upgrades[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "Missing or old packages (${missing[*]} ${upgrades[*]}) and no sudo to install them." >&2; exit 1; }
    sudo="sudo"
fi
$sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq
if [ ${#upgrades[@]} -gt 0 ]; then
    echo "Upgrading: ${upgrades[*]} ($expat_installed to $expat_candidate)"
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --only-upgrade "${upgrades[@]}" >/dev/null
fi
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    # The lists were only now brought up to date, so expat is named again: on
    # a fresh machine the check above saw the image's old lists.
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
        "${missing[@]}" libexpat1 libexpat1-dev >/dev/null
fi
