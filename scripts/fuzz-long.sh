#!/usr/bin/env bash
# The long run of the plug-in window's fuzz targets: each one for 5 minutes (or
# ZEL3X_FUZZ_SECONDS) under AddressSanitizer and UndefinedBehaviorSanitizer, through
# scripts/fuzz.sh. It prints the number of inputs each target ran; a failing input is kept under
# tests/fixtures/regressions/ and fails the run. ZEL3X_FUZZ_ONLY picks fewer targets, e.g.
#   ZEL3X_FUZZ_ONLY="skin_tokens plugin_state" scripts/fuzz-long.sh
set -euo pipefail
cd "$(dirname "$0")/.."
export ZEL3X_FUZZ_SECONDS="${ZEL3X_FUZZ_SECONDS:-300}"
export ZEL3X_FUZZ_ONLY="${ZEL3X_FUZZ_ONLY:-gui_ini skin_keyfile skin_tokens skin_image plugin_state}"
exec bash scripts/fuzz.sh
