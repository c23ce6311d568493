#!/usr/bin/env bash
# Installs what the build needs, builds the plug-in and the standalone program (Release)
# and starts the standalone program. Needs a display.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
export CCACHE_SLOPPINESS=time_macros
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/zel3x-ccache}"

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build -j "$(nproc)" --target ZEL3x_Standalone ZEL3x_VST3

echo "VST3 plug-in: build/targets/ZEL3x_artefacts/Release/VST3/ZEL3x.vst3"
exec build/targets/ZEL3x_artefacts/Release/Standalone/ZEL3x "$@"
