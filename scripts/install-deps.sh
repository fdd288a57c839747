#!/usr/bin/env bash
# Installs what building and testing KYPVPN needs on Debian 12 (run as root).
# Extra packages may be named as arguments. Does nothing when everything is
# already there.
set -euo pipefail
# xvfb, xauth, xdotool, x11-utils, openbox and libx11-dev: the tests that drive the program
# in a real X window, with and without a window manager.
packages=(build-essential cmake qt6-base-dev qt6-svg-dev libgl-dev fonts-dejavu-core tzdata
          xvfb xauth xdotool x11-utils openbox libx11-dev "$@")
missing=()
for p in "${packages[@]}"; do
    dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if ((${#missing[@]})); then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
