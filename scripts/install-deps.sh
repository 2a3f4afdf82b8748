#!/bin/sh
# Installs the Debian packages the suite needs to build, test and run,
# only when something is missing.
set -eu

PACKAGES="build-essential cmake ninja-build ccache pkg-config git
  libgtest-dev libgmock-dev libbenchmark-dev zlib1g-dev
  qt6-base-dev libgl-dev libx11-dev fonts-liberation2 xvfb xauth
  qt6-webengine-dev qt6-webengine-dev-tools libqt6webenginecore6-bin qt6-webchannel-dev
  libqt6svg6 breeze-icon-theme openbox xdotool x11-utils
  pasmo z80asm libz80ex-dev ghdl iverilog python3 clang-14 libclang-rt-14-dev clang-format-14 lld"

missing=""
for p in $PACKAGES; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $p"
  fi
done

if [ -n "$missing" ]; then
  echo "Installing:$missing"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  $SUDO apt-get update
  # shellcheck disable=SC2086
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends $missing
fi
