#!/usr/bin/env bash
# Starts the standalone program, lets it run for a few seconds, asks it to quit with SIGTERM
# and checks that it was still running and that it ended without a crash.
# Needs a display (the test script runs ctest under xvfb-run); skipped without one.
set -u
binary="$1"
if [ -z "${DISPLAY:-}" ]; then
  echo "no display: skipped"
  exit 77
fi
if [ ! -x "$binary" ]; then
  echo "standalone program not found: $binary"
  exit 1
fi
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
# A fresh home: the program's settings file and data folder start empty.
HOME="$home" XDG_CONFIG_HOME="$home/.config" "$binary" &
pid=$!
sleep 3
if ! kill -0 "$pid" 2>/dev/null; then
  wait "$pid"
  echo "the program ended by itself within 3 s (status $?)"
  exit 1
fi
kill -TERM "$pid"
for _ in $(seq 1 100); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
  echo "the program did not quit within 10 s of SIGTERM"
  kill -KILL "$pid"
  wait "$pid"
  exit 1
fi
wait "$pid"
status=$?
if [ "$status" -ne 0 ]; then
  echo "ended with status $status instead of quitting through its own quit path"
  exit 1
fi
# The quit saved the plug-in state into the program's settings file.
settings="$home/.config/ZEL3x.settings"
if ! grep -q 'filterState' "$settings" 2>/dev/null; then
  echo "no \"filterState\" in $settings after the quit"
  ls -laR "$home" | head -40
  exit 1
fi
echo "quit cleanly and saved its state"
exit 0
