#!/usr/bin/env bash
# Installs what the build needs, builds everything and runs every test:
# the full Release build (plug-in, standalone, tests, benchmarks), a short fuzzing run of
# the file readers, then the engine and its tests again under AddressSanitizer and
# UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
export CCACHE_SLOPPINESS=time_macros
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/zel3x-ccache}"
JOBS=$(nproc)

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build -j "$JOBS"
xvfb-run -a -s "-screen 0 1280x1024x24" ctest --test-dir build --output-on-failure -j "$JOBS"

# The file readers' fuzz targets, briefly (any crash input is kept as a regression fixture).
if [ -x scripts/fuzz.sh ]; then
  bash scripts/fuzz.sh
fi

cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEL3X_ENGINE_ONLY=ON -DZEL3X_SANITIZE=ON -DZEL3X_BENCH=OFF
cmake --build build-sanitize -j "$JOBS"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-sanitize --output-on-failure -j "$JOBS"
