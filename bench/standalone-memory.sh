#!/usr/bin/env bash
# Peak memory of the standalone program: starts it under the current display (run it under
# xvfb-run -a -s "-screen 0 1600x1200x24") with a home folder of its own, waits until its window
# shows and has settled, prints where its resident memory lies (from /proc/<pid>/smaps), asks it
# to quit and prints its peak resident set size (/usr/bin/time -v). The rounds share the home
# folder: the first is a first start (the default skin is installed into the data folder), the
# others are ordinary starts.
#   bench/standalone-memory.sh build/targets/ZEL3x_artefacts/Release/Standalone/ZEL3x [rounds]
set -u
binary="$1"
rounds="${2:-1}"
if [ -z "${DISPLAY:-}" ]; then
  echo "needs a display (xvfb-run -a)"
  exit 1
fi
for tool in /usr/bin/time xwininfo; do
  command -v "$tool" >/dev/null || { echo "missing $tool (scripts/install-deps.sh)"; exit 1; }
done

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
for round in $(seq 1 "$rounds"); do
  HOME="$home" XDG_CONFIG_HOME="$home/.config" /usr/bin/time -v -o "$home/time.txt" "$binary" >/dev/null 2>&1 &
  timer=$!
  pid=""
  for _ in $(seq 1 200); do
    [ -z "$pid" ] && pid=$(pgrep -P "$timer" | head -1)
    if [ -n "$pid" ] && xwininfo -root -tree 2>/dev/null | grep -q '"ZEL3x"'; then break; fi
    sleep 0.1
  done
  if [ -z "$pid" ]; then
    echo "the program did not start"
    exit 1
  fi
  sleep 2   # the first paint and the timer's first ticks
  [ "$round" -eq 1 ] && echo "== round 1 (first start)" || echo "== round $round"
  awk '
    /^[0-9a-f]+-[0-9a-f]+ / { name = (NF >= 6) ? $6 : "[anonymous]"; next }
    /^Rss:/ {
      kind = "other"
      if (name == "[heap]" || name == "[anonymous]") kind = "heap and anonymous (images, buffers, objects)"
      else if (name ~ /ZEL3x$/) kind = "the program (code, constant data, build-time tables)"
      else if (name ~ /\.so/) kind = "shared libraries"
      else if (name ~ /\.(ttf|otf)$/) kind = "font files"
      else if (name ~ /SYSV|shm|memfd/) kind = "shared memory (X images)"
      else if (name ~ /^\[stack/) kind = "stacks"
      rss[kind] += $2
    }
    END { for (k in rss) printf "  %8.1f MB  %s\n", rss[k] / 1024, k }' "/proc/$pid/smaps" | sort -rn
  grep -E "VmHWM|VmRSS" "/proc/$pid/status" | sed 's/^/  /'
  kill -TERM "$pid"
  wait "$timer"
  grep "Maximum resident" "$home/time.txt" | sed 's/^\s*/  /'
done
