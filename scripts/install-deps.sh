#!/usr/bin/env bash
# Installs the Debian packages Halvard needs to build, run and test.
# Quick and quiet when everything is already there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev fonts-dejavu-core
  libx11-dev libxtst-dev
  libfprint-2-dev libglib2.0-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev libpng-dev
  xvfb xauth
  dbus dbus-bin at-spi2-core python3 python3-pyatspi
  qt6-svg-dev
  x11-utils xdotool file man-db desktop-file-utils appstream dpkg-dev
  ccache umockdev qt6-charts-dev libqt6opengl6-dev qt6-image-formats-plugins chromium
)
if [[ "${1:-}" == "--with-fuzzer" ]]; then
  packages+=(clang libclang-rt-14-dev)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
[[ $(id -u) -ne 0 ]] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
