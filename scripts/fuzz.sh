#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and UndefinedBehaviorSanitizer, both
# fatal) and runs each one for a short, bounded time:
# - the file readers of the processor (JUCE-free), seeded with the hand-made fixtures;
# - the ways a file from outside reaches the plug-in window ("Gui.ini", a skin key file, a ZEL2
#   token file, a skin picture, a saved plug-in state followed by opening the window), built
#   with the plug-in's shared code and the framework, seeded with the default skin, the ZEL2
#   fixture skin and a real state; the window's targets run under xvfb-run;
# - the state a host hands the VST3 component, through the framework's VST3 wrapper (the patched
#   copy the plug-in is built from), seeded with the real states wrapped in the wrapper's
#   trailer and with damaged trailers;
# - an audio file dropped on the analyser, through the processor's loader, seeded with short
#   files of every kind it takes (tests/fixtures/analyser, tests/tools/make_analyser_seeds.py).
# Every target first runs each input kept for it under tests/fixtures/regressions/ once.
# A failing input is kept there as <reader>-crash-<sha1> (or -leak-, -oom-, -timeout-; the
# regular tests replay that folder) and fails the run.
#
# Environment:
#   ZEL3X_FUZZ_SECONDS  seconds per target (default 8)
#   ZEL3X_FUZZ_ONLY     space-separated readers to run (default: all), e.g. "skin_tokens plugin_state"
#   ZEL3X_FUZZ_BUILD    build folder (default build-fuzz)
#   ZEL3X_JOBS          build jobs (default: all cores)
# A long run of the window's targets: scripts/fuzz-long.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
export CCACHE_SLOPPINESS=time_macros
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/zel3x-ccache}"
BUILD="${ZEL3X_FUZZ_BUILD:-build-fuzz}"
SECONDS_EACH="${ZEL3X_FUZZ_SECONDS:-8}"
JOBS="${ZEL3X_JOBS:-$(nproc)}"
ONLY="${ZEL3X_FUZZ_ONLY:-}"

# AddressSanitizer and UndefinedBehaviorSanitizer; any undefined behaviour ends the run like a
# crash, so the input that caused it is kept.
SANITIZE="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
# The framework's pixel loops give no coverage feedback (tests/fuzz/coverage-ignore.txt); the
# list's checksum is part of the flags, so that ccache compiles afresh when the list changes.
IGNORE_LIST="$PWD/tests/fuzz/coverage-ignore.txt"
SANITIZE="$SANITIZE -fsanitize-coverage-ignorelist=$IGNORE_LIST -DZEL3X_COVERAGE_IGNORE=$(md5sum <"$IGNORE_LIST" | cut -c1-12)"
CC=clang CXX=clang++ cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZEL3X_ENGINE_ONLY=OFF -DZEL3X_BENCH=OFF -DZEL3X_FUZZ=ON \
  -DCMAKE_C_FLAGS="$SANITIZE" -DCMAKE_CXX_FLAGS="$SANITIZE" >/dev/null

SKIN="$BUILD/targets/defaultskin/skin"
DEFAULT_KEY_FILE="$SKIN/ZEL3-DevuvaZad-2.zel3skin"

# reader : seed folders under tests/fixtures : max_len : "display" when it needs one :
# dictionary under tests/fuzz/dict
TARGETS=(
  "pattern_text:patterns imports:65536::"
  "param_text:params:65536::"
  "tuning:tuning:65536::"
  "midi_map:tuning:65536::"
  "prm:imports:65536::"
  "seq:imports:65536::"
  "ph:imports:65536::"
  "tb:imports:65536::"
  "rbs:imports:65536::"
  "analysis::65536::"
  "gui_ini::65536:display:keyfile"
  "skin_keyfile::65536:display:keyfile"
  "skin_tokens:skins:65536:display:skin_tokens"
  "skin_image::65536::skin_image"
  "plugin_state:states:1048576:display:plugin_state"
  "analyser_load:analyser:65536::analyser_load"
  "vst3_state::65536::vst3_state"
)

wanted() {
  [ -z "$ONLY" ] && return 0
  local r
  for r in $ONLY; do [ "$r" = "$1" ] && return 0; done
  return 1
}

selected=()
names=()
for entry in "${TARGETS[@]}"; do
  reader="${entry%%:*}"
  if wanted "$reader"; then
    selected+=("$entry")
    names+=("fuzz_$reader")
  fi
done
if [ ${#selected[@]} -eq 0 ]; then
  echo "no fuzz target matches ZEL3X_FUZZ_ONLY=\"$ONLY\""
  exit 1
fi
# (the default skin is drawn by a program built with the same sanitizers while building)
ASAN_OPTIONS=detect_leaks=0 cmake --build "$BUILD" -j "$JOBS" --target "${names[@]}"

# Seeds that are not plain fixture folders.
extra_seeds() {
  local reader="$1" corpus="$2"
  case "$reader" in
    gui_ini)
      # the "Gui.ini" of a first start, one that names the ZEL2 fixture skin with colours, and
      # the default skin's key file (the same syntax)
      printf 'Skin = "ZEL3-DevuvaZad-2.zel3skin"\r\nBackground = ""\r\n' >"$corpus/seed-first-start.ini"
      printf 'Skin = "Fixture.skn"\r\nBackground = "fixture/back.png"\r\nTextColorR = 10\r\nLitColorG = 20\r\nUnlitColorB = 30\r\n' \
        >"$corpus/seed-fixture.ini"
      cp -f "$DEFAULT_KEY_FILE" "$corpus/seed-default-key-file"
      ;;
    skin_keyfile)
      cp -f "$DEFAULT_KEY_FILE" "$corpus/seed-default-key-file"
      printf 'Skin = "ZEL3-DevuvaZad-2.zel3skin"\r\nBackground = ""\r\n' >"$corpus/seed-first-start.ini"
      ;;
    skin_image)
      for png in "$SKIN"/ZEL3-DevuvaZad-2/*.png; do cp -f "$png" "$corpus/seed-$(basename "$png")"; done
      ;;
    vst3_state)
      # The component's state: the plug-in's block, then the wrapper's trailer (8 zero bytes,
      # the private data: a tree holding "Bypass" false, its size 29, "JUCEPrivateData");
      # the same with damaged sizes, cut in half, and the trailer alone. The smaller state only:
      # the target is the wrapper's reading, not the plug-in's (plugin_state).
      local state name
      for state in tests/fixtures/states/session-first-patterns.state; do
        name=$(basename "$state" .state)
        { cat "$state"; printf '\0\0\0\0\0\0\0\0JUCEPrivateData\0\001\001Bypass\0\001\001\003\0'
          printf '\035\0\0\0\0\0\0\0JUCEPrivateData'; } >"$corpus/seed-$name"
        { cat "$state"; printf '\0\0\0\0\0\0\0\0JUCEPrivateData\0\001\001Bypass\0\001\001\003\0'
          printf '\377\377\377\377\377\377\377\377JUCEPrivateData'; } >"$corpus/seed-$name-size-max"
        { cat "$state"; printf '\0\0\0\0\0\0\0\0JUCEPrivateData\0\001\001Bypass\0\001\001\003\0'
          printf '\0\0\0\0\001\0\0\0JUCEPrivateData'; } >"$corpus/seed-$name-size-2-32"
        head -c $(($(stat -c %s "$state") / 2)) "$state" >"$corpus/seed-$name-half"
      done
      printf '\0\0\0\0\0\0\0\0JUCEPrivateData' >"$corpus/seed-trailer-alone-size-0"
      printf '\001\0\0\0\0\0\0\0JUCEPrivateData' >"$corpus/seed-trailer-alone-size-1"
      ;;
  esac
}

mkdir -p tests/fixtures/regressions
status=0
summary=()
for entry in "${selected[@]}"; do
  IFS=: read -r reader seeds max_len display dictionary <<<"$entry"
  corpus="$BUILD/corpus/$reader"
  mkdir -p "$corpus"
  for folder in $seeds; do
    if [ -d "tests/fixtures/$folder" ]; then
      cp -f tests/fixtures/"$folder"/* "$corpus"/ 2>/dev/null || true
    fi
  done
  extra_seeds "$reader" "$corpus"
  dict=()
  if [ -n "$dictionary" ]; then dict=(-dict="tests/fuzz/dict/$dictionary.dict"); fi
  run=()
  if [ -n "$display" ]; then run=(xvfb-run -a -s "-screen 0 1280x1024x24"); fi
  export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1
  # leaks inside system libraries that cannot be mended here (the file says which)
  export LSAN_OPTIONS="suppressions=$PWD/tests/fuzz/lsan-suppressions.txt"

  # each input kept for this reader first, one run each
  for input in tests/fixtures/regressions/"$reader"-*; do
    [ -e "$input" ] || continue
    mkdir -p "$BUILD/kept-failures"
    if ! "${run[@]}" "$BUILD/tests/fuzz/fuzz_$reader" -timeout=20 -rss_limit_mb=2048 \
        -artifact_prefix="$BUILD/kept-failures/${reader}-" "$input" >"$BUILD/kept.log" 2>&1; then
      echo "fuzz_$reader: the kept input $input still fails:"
      grep -E 'ERROR|SUMMARY|runtime error|: the |deadly' "$BUILD/kept.log" | head -n 5 || tail -n 20 "$BUILD/kept.log"
      status=1
    fi
  done

  echo "fuzzing $reader for ${SECONDS_EACH}s"
  log="$BUILD/fuzz_$reader.log"
  if ! "${run[@]}" "$BUILD/tests/fuzz/fuzz_$reader" "$corpus" "${dict[@]}" \
      -max_total_time="$SECONDS_EACH" -timeout=20 -rss_limit_mb=2048 -max_len="$max_len" \
      -artifact_prefix="tests/fixtures/regressions/${reader}-" -print_final_stats=1 \
      >"$log" 2>&1; then
    echo "fuzz_$reader found a failing input (kept under tests/fixtures/regressions/):"
    tail -n 60 "$log"
    status=1
  fi
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -n 1 || true)
  summary+=("fuzz_$reader: ${runs:-?} inputs in ${SECONDS_EACH}s")
done
printf '%s\n' "${summary[@]}"
exit $status
