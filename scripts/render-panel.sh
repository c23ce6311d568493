#!/usr/bin/env bash
# Renders the plug-in window on the default skin to PNG files under xvfb-run, as a first start
# (an empty home folder) at the three window sizes of the option menu, one picture per view.
#   scripts/render-panel.sh [out folder]      (default: doc/)
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-doc}"
export CCACHE_SLOPPINESS=time_macros
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/zel3x-ccache}"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$(nproc)" --target render_panel
mkdir -p "$out"
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
run() { HOME="$home" XDG_CONFIG_HOME="$home/.config" xvfb-run -a -s "-screen 0 1600x1200x24" build/tests/juce/render_panel "$@"; }
run "$out/panel-754.png" 754 0
run "$out/panel-1131.png" 1131 0
run "$out/panel-1508.png" 1508 0
run "$out/panel-grid.png" 1131 1
run "$out/panel-analyser.png" 1131 2
run "$out/panel-randomiser.png" 1131 3
run "$out/panel-setup.png" 1131 4
run "$out/panel-pitch-roll.png" 1131 -1
run "$out/panel-about.png" 1131 0 about
