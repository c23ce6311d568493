#!/usr/bin/env bash
# Installs everything the build, the tests and the standalone program need on Debian 12.
set -euo pipefail
if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=; fi
export DEBIAN_FRONTEND=noninteractive
# libspng decodes the skins' pictures (untrusted input).
# clang's sanitizer runtimes (libclang-rt-14-dev) link the fuzz targets of scripts/fuzz.sh.
# xdotool, x11-apps (xwd), x11-utils (xwininfo) and time: trying, watching and measuring the
# standalone (scripts/hostile-standalone.sh, bench/standalone-memory.sh).
# python3-xlib: the standalone's window tests send the close message a desktop sends
# (tests/juce/x_window_tool.py).
# patch applies the project's own patches to the framework's VST3 wrapper and, for the host
# tests, to its window embedding at configure time (targets/juce-patches).
PKGS=(g++ clang libclang-rt-14-dev cmake ninja-build pkg-config ccache juce-modules-source
  libx11-dev libxext-dev libxrandr-dev libxinerama-dev libxcursor-dev libxrender-dev libxcomposite-dev
  libfreetype-dev libfontconfig-dev libasound2-dev libpng-dev libjpeg-dev zlib1g-dev libspng-dev
  libflac-dev libvorbis-dev libogg-dev libsndfile1-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-dejavu-core xvfb xauth
  xdotool x11-apps x11-utils python3-xlib time patch)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
