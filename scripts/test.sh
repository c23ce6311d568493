#!/usr/bin/env bash
# Installs what the build needs, builds everything and runs every test:
# the full Release build (plug-in, standalone, tests, benchmarks), a short fuzzing run of
# the file readers, then the engine and its tests again under AddressSanitizer and
# UndefinedBehaviorSanitizer, and the analyser's file hand-over and a save of the state while
# another thread restores it (plug-in code and JUCE included) under AddressSanitizer and under
# ThreadSanitizer.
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

# The analyser's file reaches the audio thread while Play Wave runs, and a save meets a restore
# on another thread: the plug-in's code and JUCE under AddressSanitizer, only the one test
# program (-O1 keeps the build short).
cmake -S . -B build-asan-juce -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEL3X_ASAN_JUCE=ON -DZEL3X_BENCH=OFF \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG"
ASAN_OPTIONS=detect_leaks=0 cmake --build build-asan-juce -j "$JOBS" --target analyser_asan_tests
ASAN_OPTIONS=detect_leaks=1 build-asan-juce/tests/juce/analyser_asan_tests

# The same tests under ThreadSanitizer: the message thread loads, seeks and presses Play Wave
# while the audio thread plays, a worker thread saves the state while it is restored, and every
# field they share must be handed over.
cmake -S . -B build-tsan-juce -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEL3X_TSAN_JUCE=ON -DZEL3X_BENCH=OFF \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG"
cmake --build build-tsan-juce -j "$JOBS" --target analyser_tsan_tests
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" build-tsan-juce/tests/juce/analyser_tsan_tests
