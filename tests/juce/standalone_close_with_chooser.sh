#!/usr/bin/env bash
# The standalone program's window is closed the way a desktop closes it (the title bar's close
# button or Alt+F4 send WM_DELETE_WINDOW) while the pattern chooser previews a file: the chooser
# ends as its Cancel does, and the state the program saves before it quits holds the user's
# pattern, its name and its sound, not the previewed file.
#
#   standalone_close_with_chooser.sh PROGRAM STATE_TOOL SESSION_STATE [close|term]
#
# With "term" the program is asked to quit with SIGTERM instead, at the same moment: the same
# quit, with the same result.
#
# Runs the program on an X server of its own (Xvfb without a window manager, as under xvfb-run),
# so that no other test's window or pointer is in the way of its clicks and keys. Needs a display
# like the other window tests (skipped without one), and Xvfb, python3-xlib and xdotool.
# Every wait polls with a generous limit.
set -u
program="$1"
state_tool="$2"
session="$3"
how="${4:-close}"
case "$how" in
  close | term) ;;
  *) echo "unknown way to quit: $how (close or term)"; exit 2 ;;
esac
here="$(cd "$(dirname "$0")" && pwd)"
xtool="$here/x_window_tool.py"

if [ -z "${DISPLAY:-}" ]; then
  echo "no display: skipped"
  exit 77
fi
for tool in "$program" "$state_tool"; do
  if [ ! -x "$tool" ]; then
    echo "missing $tool"
    exit 1
  fi
done
for command in Xvfb xdotool; do
  command -v "$command" >/dev/null || { echo "$command missing (scripts/install-deps.sh)"; exit 1; }
done
# the system's Python, which the distribution's python3-xlib serves (another python3 may come
# first on the PATH)
python=""
for candidate in /usr/bin/python3 python3; do
  if "$candidate" -c 'import Xlib' 2>/dev/null; then
    python="$candidate"
    break
  fi
done
[ -n "$python" ] || { echo "python3-xlib missing (scripts/install-deps.sh)"; exit 1; }

scratch=$(mktemp -d)
server_pid=""
own_display=""
program_pid=""
cleanup() {
  if [ -n "$program_pid" ] && kill -0 "$program_pid" 2>/dev/null; then
    kill -KILL "$program_pid" 2>/dev/null
    wait "$program_pid" 2>/dev/null
  fi
  if [ -n "$server_pid" ] && kill -0 "$server_pid" 2>/dev/null; then
    kill -TERM "$server_pid" 2>/dev/null
    wait "$server_pid" 2>/dev/null
  fi
  rm -rf "$scratch"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  if [ -n "$own_display" ]; then
    echo "windows on the test's display:"
    "$python" "$xtool" list 2>&1 | sed 's/^/  /'
  fi
  if [ -s "$scratch/program.log" ]; then
    echo "program output (last lines):"
    tail -n 20 "$scratch/program.log" | sed 's/^/  /'
  fi
  exit 1
}

# ZEL3X_TEST_SHOTS=folder keeps a picture of the screen at each stage (xwd from x11-apps)
shot() {
  if [ -n "${ZEL3X_TEST_SHOTS:-}" ] && command -v xwd >/dev/null; then
    mkdir -p "$ZEL3X_TEST_SHOTS"
    xwd -root -silent >"$ZEL3X_TEST_SHOTS/$1.xwd"
  fi
}

# poll LIMIT COMMAND...: runs the command every 0.1 s until it succeeds, for at most LIMIT
# seconds
poll() {
  local deadline=$((SECONDS + $1))
  shift
  while :; do
    if "$@"; then return 0; fi
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.1
  done
}

# ---- the user's home: a state whose current pattern is known, and a pattern file beside it
home="$scratch/home"
data="$home/Documents/Quarnix/ZEL3x"
mkdir -p "$data/Patterns" "$home/.config"
settings="$home/.config/ZEL3x.settings"
# The panel at its large size (1508 x 552): the chooser opens inside it, in its middle, and the
# left part of the panel stays in sight beside it.
HOME="$home" "$state_tool" settings "$session" "$settings" 1508 552 >/dev/null || fail "cannot write the settings file"
# The session state's current pattern is pattern 2: 24 steps, shuffle 37, named "Shuffle 37",
# cutoff 0.3125 and resonance 0.875 (tests/fixtures/README.txt). The file the chooser previews
# differs in every one of them: 11 steps (the meta tag's header word), shuffle 0, its path as the
# name, and cutoff 0.9 and resonance 0.8 in the parameter file beside it.
preview="$data/Patterns/preview.pat"
{
  printf '; ZEL3 Meta tag: 11\r\n'
  printf '; Triplet: 0.000000 Shuffle: 0.000000 \r\n'
  for step in 0 1 2 3 4 5 6 7 8 9 10; do
    printf '%d 0 0 %d 0 1\r\n' $((step % 5)) $((step % 2))
  done
} >"$preview"
printf '"Cutoff" = 0.90000000\r\n"Resonance" = 0.80000000\r\n' >"$data/Patterns/preview.param"
expected_user="pattern 2 length 24 shuffle 37 cutoff 0.3125 resonance 0.8750 name Shuffle 37"
expected_preview="pattern 2 length 11 shuffle 0 cutoff 0.9000 resonance 0.8000 name $preview"
# the state as it starts
shown_state=$(HOME="$scratch/reader" "$state_tool" show "$settings") || fail "the state tool cannot read $settings"
[ "$shown_state" = "$expected_user" ] || fail "the start state reads \"$shown_state\", not \"$expected_user\""

# ---- an X server of our own, with the atoms a desktop has before any program starts
Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp -noreset 3>"$scratch/display" >"$scratch/xvfb.log" 2>&1 &
server_pid=$!
display_ready() { grep -q '^[0-9][0-9]*$' "$scratch/display" 2>/dev/null; }
if ! poll 60 display_ready; then
  cat "$scratch/xvfb.log"
  fail "Xvfb did not start within 60 s"
fi
own_display=":$(head -n 1 "$scratch/display")"
export DISPLAY="$own_display"
unset XAUTHORITY
"$python" "$xtool" atoms || fail "cannot intern the window manager's atoms"

# ---- the program
HOME="$home" XDG_CONFIG_HOME="$home/.config" "$program" >"$scratch/program.log" 2>&1 &
program_pid=$!
running() { kill -0 "$program_pid" 2>/dev/null; }

window_geometry() { "$python" "$xtool" find "$1" 2>/dev/null; }
main_shown() { window_geometry ZEL3x >"$scratch/main"; }
poll 60 main_shown || fail "the program's window did not show within 60 s"
read -r main_id main_x main_y main_w main_h <"$scratch/main"
echo "program window $main_id at $main_x,$main_y, $main_w x $main_h"

# settled ID LIMIT [X Y WIDTH HEIGHT]: waits until the window's pixels (of the given part) stay
# the same for a second or two, for at most LIMIT seconds; the digest is left in $scratch/settled.
settled() {
  local id="$1" deadline=$((SECONDS + $2)) last="" now since=$SECONDS
  shift 2
  while [ $SECONDS -lt $deadline ]; do
    now=$("$python" "$xtool" pixels "$id" "$@" 2>/dev/null) || return 1
    if [ "$now" != "$last" ]; then
      last="$now"
      since=$SECONDS
    elif [ $((SECONDS - since)) -ge 2 ]; then
      echo "$now" >"$scratch/settled"
      return 0
    fi
    sleep 0.2
  done
  return 1
}
settled "$main_id" 60 || fail "the program's window kept changing for 60 s"
running || fail "the program ended by itself"
shot 1-started

# ---- the option menu: the invisible corner at the panel's top left (the framework draws its
# own title bar without a window manager, so the panel starts 31 px down)
started=$(cat "$scratch/settled")
other_window() {
  "$python" "$xtool" list 2>/dev/null | awk -v main="$main_id" '$1 != main { print; found = 1 } END { exit !found }' \
    >"$scratch/other"
}
xdotool mousemove $((main_x + 20)) $((main_y + 31 + 20)) click 1
poll 30 other_window || fail "no option menu within 30 s of a click on the panel's corner"
read -r menu_id menu_x menu_y menu_w menu_h _ <"$scratch/other"
echo "option menu $menu_id at $menu_x,$menu_y, $menu_w x $menu_h"
# "Load Pattern" is the menu's first item. The menu takes no click in its first quarter second
# (the wait below can only grow on a busy machine); the item is clicked again while the menu
# stays open.
xdotool mousemove $((menu_x + menu_w / 2)) $((menu_y + 12))
sleep 0.5
shot 2-menu
menu_gone() { ! "$python" "$xtool" list 2>/dev/null | grep -q "^$menu_id "; }
chosen=0
for attempt in 1 2 3 4 5 6; do
  xdotool click 1
  if poll 10 menu_gone; then
    chosen=1
    break
  fi
done
[ $chosen -eq 1 ] || fail "the option menu did not close within 60 s of clicks on \"Load Pattern\""

# ---- the chooser opens inside the panel, over its middle, and lists the pattern folder's one
# file. Its name box has the keyboard focus, and the box's caret blinks: what follows watches
# the left part of the panel, beside the chooser, which shows the current pattern's length and
# first steps.
window_changed() { [ "$("$python" "$xtool" pixels "$main_id" 2>/dev/null)" != "$started" ]; }
poll 30 window_changed || fail "no pattern chooser within 30 s of a click on \"Load Pattern\""
strip=(0 31 300 $((main_h - 31)))
settled "$main_id" 60 "${strip[@]}" || fail "the panel beside the chooser kept changing for 60 s"
before=$(cat "$scratch/settled")
shot 3-chooser

# ---- a preview: the down key highlights the file, which the chooser previews into the current
# pattern. The key is pressed again while nothing shows, in case the folder's scan had not
# listed the file yet.
strip() { "$python" "$xtool" pixels "$main_id" "${strip[@]}" 2>/dev/null; }
strip_changed() { [ "$(strip)" != "$before" ]; }
previewed=0
for attempt in 1 2 3 4 5 6; do
  xdotool key Down
  if poll 10 strip_changed; then
    previewed=1
    break
  fi
done
[ $previewed -eq 1 ] || fail "the panel beside the chooser did not change within 60 s of down keys (no preview)"
if [ -n "${ZEL3X_TEST_SHOTS:-}" ]; then
  settled "$main_id" 30 "${strip[@]}"
  shot 4-previewed
fi

# ---- the window closes as a desktop closes it (or the program is asked to quit)
if [ "$how" = term ]; then
  kill -TERM "$program_pid"
else
  "$python" "$xtool" close "$main_id" || fail "cannot send the close message"
fi
poll 60 eval '! running' || fail "the program did not quit within 60 s (asked by: $how)"
wait "$program_pid"
status=$?
program_pid=""
[ "$status" -eq 0 ] || fail "the program ended with status $status"

shown_state=$(HOME="$scratch/reader" "$state_tool" show "$settings") || fail "no saved state in $settings after the quit"
if [ "$shown_state" = "$expected_preview" ]; then
  fail "the saved state holds the previewed file: \"$shown_state\""
fi
[ "$shown_state" = "$expected_user" ] || fail "the saved state reads \"$shown_state\", not \"$expected_user\""
echo "quit ($how) with the chooser previewing; the saved state holds the user's pattern: $shown_state"
exit 0
