#!/usr/bin/env bash
# Measures the viewer on an Xvfb of its own (not a test; it prints figures):
#   - the time from the start of the process to the first frame on the screen,
#   - the CPU the program uses over 10 s with nobody touching it (once with the clock
#     running, once with the local time held so that the clock has nothing to redraw),
#   - how long a drag frame of the rotate tool takes from the pointer event reaching the
#     host to the render window showing it.
# usage: measure_viewer.sh QUORB
set -euo pipefail
QUORB=$1
source "$(dirname "${BASH_SOURCE[0]}")/viewer_session.sh"
start_xvfb

milliseconds() { date +%s%3N; }
cpu_ticks() { awk '{print $14 + $15}' "/proc/$viewer_pid/stat"; }

idle_cpu() {
  sleep 3  # past the start-up work
  local before after
  before=$(cpu_ticks)
  sleep 10
  after=$(cpu_ticks)
  awk -v t="$((after - before))" -v hz="$(getconf CLK_TCK)" 'BEGIN {printf "%.2f%% of one core (%d ticks of 1/%d s)", 100 * t / hz / 10, t, hz}'
}

# First frame: screenshots as fast as they come until the render window shows the clock; the
# frame is the last paint of the whole render window the host logged before that screenshot
# was taken. (The earlier ones show the window's first, black pixels.)
launched=$(milliseconds)
start_viewer
wait_for_render_window
read -r x y width height < <(render_window)
shows_clock() {
  screenshot "$work/first.png" "$x" "$y" "$width" "$height"
  shot_at=$(milliseconds)
  local clock
  clock=$(convert "$work/first.png" -fill white +opaque '#807060' -fill black -opaque '#807060' \
            -format '%[fx:mean*w*h]' info:)
  [ "${clock%.*}" -gt 2000 ]
}
wait_for 60 shows_clock || fail "the clock never showed"
opened=$(awk '/opened at/{print $4; exit}' "$work/log")
frame=$(awk -v before="$((shot_at - opened))" -v whole="$width $height" '
  $2 == "paint" && $3 == "Quorb" && $1 <= before && $10 == 0 && $11 == 0 && ($12 " " $13) == whole {t = $1}
  END {print t}' "$work/log")
echo "first frame on screen: $((opened + frame - launched)) ms after the start (the host opened after $((opened - launched)) ms; the first screenshot that showed it was done after $((shot_at - launched)) ms)"
echo "idle CPU, clock running: $(idle_cpu)"

# Drag: choose the rotate tool from the popup menu, then move the pointer in steps.
read -r x y width height < <(render_window)
cx=$((x + width / 2)); cy=$((y + height / 2))
xdotool mousemove "$cx" "$cy"
sleep 0.3
xdotool click 3
sleep 0.5
xdotool key r
sleep 0.5
from=$(($(wc -l <"$work/log") + 1))
for step in $(seq 1 40); do
  xdotool mousemove "$((cx + 4 * step))" "$((cy + 2 * step))"
  sleep 0.25
done
tail -n "+$from" "$work/log" | awk '
  / pointer move/ { if (!waiting) { start = $1; waiting = 1 } next }
  waiting && / paint Quorb window / { print $1 - start; waiting = 0 }
' | sort -n >"$work/latencies"
count=$(wc -l <"$work/latencies")
[ "$count" -gt 0 ] || fail "no drag frame was painted"
median=$(awk -v n="$count" 'NR == int((n + 1) / 2) {print}' "$work/latencies")
worst=$(tail -n 1 "$work/latencies")
echo "drag frame, pointer event to the widget painted: median $median ms, worst $worst ms over $count moves"
quit_with_f3_and_yes

# Idle with nothing to redraw: the wall clock held.
rm -f "$work/log"
start_viewer TZ=UTC FAKETIME="2024-01-15 10:08:30" DONT_FAKE_MONOTONIC=1 \
  LD_PRELOAD=/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1
wait_for_render_window
echo "idle CPU, time held: $(idle_cpu)"
quit_with_f3_and_yes
