#!/usr/bin/env bash
# Starts the release standalone program once per hostile file, each time with a fresh home
# folder: the file is put where the program meets it, the program is started under a display,
# the script waits until its window shows and a moment more, checks that it still runs, asks it
# to quit (SIGTERM, the program's own quit path: it saves its state and ends with status 0) and
# checks how it ended and that its settings file then holds a saved state.
#
#   scripts/hostile-standalone.sh [FILE...]
#
# A file's name starts with its entry, as the fuzz targets keep their inputs:
#   gui_ini-*       the data folder's "Gui.ini"
#   skin_keyfile-*  the skin key file "Keys.zel3skin", which "Gui.ini" names
#   skin_tokens-*   the ZEL2 token file "Tokens.skn", which "Gui.ini" names
#   skin_image-*    the default skin's "background.png"
#   plugin_state-*  a plug-in state block, saved as the program's "filterState"
# Without files: every kept input of these entries under tests/fixtures/regressions/, and the
# session state of tests/fixtures/states/ with hostile window sizes.
#
# Needs the Release build (build/, or ZEL3X_BUILD) with the program and tests/state_tool,
# xvfb-run and xwininfo (x11-utils). The data folder is $HOME/Documents/Quarnix/ZEL3x/, the
# settings file $HOME/.config/ZEL3x.settings. Ends with status 1 when any case failed.
set -uo pipefail
cd "$(dirname "$0")/.."

if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1600x1200x24" bash "$0" "$@"
fi

BUILD="${ZEL3X_BUILD:-build}"
PROGRAM="$BUILD/targets/ZEL3x_artefacts/Release/Standalone/ZEL3x"
STATE_TOOL="$BUILD/tests/state_tool"
SESSION=tests/fixtures/states/session.state
WINDOW_WAIT=30     # seconds until the window must show
SETTLE=3           # seconds the program must keep running after that
QUIT_WAIT=15       # seconds until it must have quit
for tool in "$PROGRAM" "$STATE_TOOL"; do
  if [ ! -x "$tool" ]; then
    echo "missing $tool (build the Release build first)"
    exit 2
  fi
done
command -v xwininfo >/dev/null || { echo "xwininfo missing (apt-get install x11-utils)"; exit 2; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# case name, kind, file[, window width, height]
cases=()
if [ $# -gt 0 ]; then
  for f in "$@"; do
    cases+=("$(basename "$f")|file|$f")
  done
else
  for f in tests/fixtures/regressions/{gui_ini,skin_keyfile,skin_tokens,skin_image,plugin_state}-*; do
    [ -e "$f" ] && cases+=("$(basename "$f")|file|$f")
  done
  cases+=("session state, window 200000 x 200000|size|$SESSION|200000|200000")
  cases+=("session state, window 200000 x 300|size|$SESSION|200000|300")
  cases+=("session state, window 300 x 2147483647|size|$SESSION|300|2147483647")
  cases+=("session state, window -5 x -5|size|$SESSION|-5|-5")
fi

window_shown() {
  xwininfo -root -tree 2>/dev/null | grep -q '"ZEL3x"'
}

failures=0
for c in "${cases[@]}"; do
  IFS='|' read -r name kind file width height <<<"$c"
  home="$scratch/home"
  rm -rf "$home"
  data="$home/Documents/Quarnix/ZEL3x"
  mkdir -p "$data" "$home/.config"
  prefix="${name%%-*}"
  [ "$kind" = size ] && prefix=plugin_state
  case "$prefix" in
    gui_ini) cp "$file" "$data/Gui.ini" ;;
    skin_keyfile)
      cp "$file" "$data/Keys.zel3skin"
      printf 'Skin = "Keys.zel3skin"\r\nBackground = ""\r\n' >"$data/Gui.ini" ;;
    skin_tokens)
      cp "$file" "$data/Tokens.skn"
      printf 'Skin = "Tokens.skn"\r\nBackground = ""\r\n' >"$data/Gui.ini" ;;
    skin_image)
      # the first start installs the rest of the default skin around it
      mkdir -p "$data/ZEL3-DevuvaZad-2"
      cp "$file" "$data/ZEL3-DevuvaZad-2/background.png" ;;
    plugin_state)
      if [ "$kind" = size ]; then
        HOME="$home" "$STATE_TOOL" settings "$file" "$home/.config/ZEL3x.settings" "$width" "$height" >/dev/null
      else
        HOME="$home" "$STATE_TOOL" settings "$file" "$home/.config/ZEL3x.settings" >/dev/null
      fi ;;
    *)
      echo "FAIL  $name: no entry of that name (gui_ini-, skin_keyfile-, skin_tokens-, skin_image-, plugin_state-)"
      failures=$((failures + 1))
      continue ;;
  esac

  HOME="$home" XDG_CONFIG_HOME="$home/.config" "$PROGRAM" >"$scratch/out.log" 2>&1 &
  pid=$!
  shown=0
  for _ in $(seq 1 $((WINDOW_WAIT * 10))); do
    kill -0 "$pid" 2>/dev/null || break
    if window_shown; then shown=1; break; fi
    sleep 0.1
  done
  if [ $shown -eq 1 ]; then sleep "$SETTLE"; fi

  verdict=""
  if ! kill -0 "$pid" 2>/dev/null; then
    wait "$pid"; status=$?
    if [ $status -gt 128 ]; then
      verdict="ended by signal $((status - 128)) $([ $shown -eq 1 ] && echo "after its window appeared" || echo "before its window appeared")"
    else
      verdict="ended by itself with status $status"
    fi
  elif [ $shown -eq 0 ]; then
    verdict="no window within ${WINDOW_WAIT}s"
    kill -KILL "$pid" 2>/dev/null; wait "$pid" 2>/dev/null
  else
    kill -TERM "$pid"
    for _ in $(seq 1 $((QUIT_WAIT * 10))); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    if kill -0 "$pid" 2>/dev/null; then
      verdict="did not quit within ${QUIT_WAIT}s"
      kill -KILL "$pid" 2>/dev/null; wait "$pid" 2>/dev/null
    else
      wait "$pid"; status=$?
      if [ $status -ne 0 ]; then
        verdict="quit with status $status"
      elif ! grep -q 'filterState' "$home/.config/ZEL3x.settings" 2>/dev/null; then
        verdict="quit without saving its state"
      fi
    fi
  fi
  if [ -z "$verdict" ]; then
    echo "ok    $name: kept running and quit normally"
  else
    echo "FAIL  $name: $verdict"
    tail -n 5 "$scratch/out.log" | sed 's/^/      /'
    failures=$((failures + 1))
  fi
done
echo "${#cases[@]} cases, $failures failed"
[ $failures -eq 0 ]
