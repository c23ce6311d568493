#!/usr/bin/env bash
# Builds the libFuzzer targets of the file readers with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer, both fatal) and runs each one for a short,
# bounded time, seeded with the hand-made fixtures. A crashing input is kept under
# tests/fixtures/regressions/ (the regular tests replay that folder) and fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
export CCACHE_SLOPPINESS=time_macros
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/zel3x-ccache}"
BUILD="${ZEL3X_FUZZ_BUILD:-build-fuzz}"
SECONDS_EACH="${ZEL3X_FUZZ_SECONDS:-8}"
JOBS="${ZEL3X_JOBS:-$(nproc)}"

# AddressSanitizer and UndefinedBehaviorSanitizer; any undefined behaviour ends the run like a
# crash, so the input that caused it is kept.
SANITIZE="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
CC=clang CXX=clang++ cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZEL3X_ENGINE_ONLY=ON -DZEL3X_BENCH=OFF -DZEL3X_FUZZ=ON \
  -DCMAKE_C_FLAGS="$SANITIZE" -DCMAKE_CXX_FLAGS="$SANITIZE" >/dev/null

# reader:seed folders under tests/fixtures
TARGETS=(
  "pattern_text:patterns imports"
  "param_text:params"
  "tuning:tuning"
  "midi_map:tuning"
  "prm:imports"
  "seq:imports"
  "ph:imports"
  "tb:imports"
  "rbs:imports"
  "analysis:"
)
names=()
for entry in "${TARGETS[@]}"; do names+=("fuzz_${entry%%:*}"); done
cmake --build "$BUILD" -j "$JOBS" --target "${names[@]}"

mkdir -p tests/fixtures/regressions
status=0
for entry in "${TARGETS[@]}"; do
  reader="${entry%%:*}"
  seeds="${entry#*:}"
  corpus="$BUILD/corpus/$reader"
  mkdir -p "$corpus"
  for folder in $seeds; do
    if [ -d "tests/fixtures/$folder" ]; then
      cp -f tests/fixtures/"$folder"/* "$corpus"/ 2>/dev/null || true
    fi
  done
  echo "fuzzing $reader for ${SECONDS_EACH}s"
  if ! ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 "$BUILD/tests/fuzz/fuzz_$reader" "$corpus" \
      -max_total_time="$SECONDS_EACH" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
      -artifact_prefix="tests/fixtures/regressions/${reader}-" -print_final_stats=0 \
      >"$BUILD/fuzz_$reader.log" 2>&1; then
    echo "fuzz_$reader found a failing input (kept under tests/fixtures/regressions/):"
    tail -n 40 "$BUILD/fuzz_$reader.log"
    status=1
  fi
done
exit $status
