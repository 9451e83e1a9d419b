#!/usr/bin/env bash
# Measures the viewer on an Xvfb of its own (not a test; it prints figures):
#   - the time from the start of the process to the first frame on the screen,
#   - the CPU the program uses over 10 s with nobody touching it (once with the clock
#     running, once with the local time held so that the clock has nothing to redraw),
#   - a drag of the rotate tool with the viewer filling the screen, at zoom 1 and with the
#     clock zoomed in by seven wheel notches (1.25^7, about 4.8): the processor time the
#     viewer spends a pointer move, and how long a move takes from the pointer event reaching
#     the host to the render window painted.
# usage: measure_viewer.sh QUORB
# MEASURE_MOVES sets the number of pointer moves of each drag (250).
set -euo pipefail
QUORB=$1
source "$(dirname "${BASH_SOURCE[0]}")/viewer_session.sh"
screen_width=1920
screen_height=1200
moves=${MEASURE_MOVES:-250}
start_xvfb "${screen_width}x$screen_height"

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

# The viewer fills the screen (there is no window manager to maximise it).
xdotool windowmove "$(frame_window)" 0 0 windowsize "$(frame_window)" "$screen_width" "$screen_height"
sized() {
  local w h
  read -r _ _ w h < <(render_window)
  [ "$w" -gt $((screen_width * 3 / 4)) ] && [ "$h" -gt $((screen_height * 3 / 4)) ]
}
wait_for 20 sized || fail "the render window did not grow with the frame"
sleep 1

# measure_drag NAME: chooses the rotate tool from the popup menu at the render window's
# centre, moves the pointer round the centre in $moves steps 40 ms apart (one xdotool run, so
# that starting it costs the viewer nothing between moves), then ends the tool with a click.
measure_drag() {
  local x y width height cx cy
  read -r x y width height < <(render_window)
  cx=$((x + width / 2)); cy=$((y + height / 2))
  xdotool mousemove "$cx" "$cy"
  sleep 0.3
  xdotool click 3
  sleep 0.5
  xdotool key r
  sleep 0.5
  local path=() step
  for step in $(seq 1 "$moves"); do
    path+=(mousemove $(awk -v s="$step" -v cx="$cx" -v cy="$cy" \
      'BEGIN {a = s * 0.05; printf "%d %d", cx + 150 * cos(a), cy + 150 * sin(a)}') sleep 0.04)
  done
  local from ticks_before ticks_after
  from=$(($(wc -l <"$work/log") + 1))
  ticks_before=$(cpu_ticks)
  xdotool "${path[@]}"
  sleep 0.5  # the last frame drawn
  ticks_after=$(cpu_ticks)
  tail -n "+$from" "$work/log" | awk '
    / pointer move/ { if (!waiting) { start = $1; waiting = 1 } next }
    waiting && / paint Quorb window / { print $1 - start; waiting = 0 }
  ' | sort -n >"$work/latencies"
  local count median mean worst
  count=$(wc -l <"$work/latencies")
  [ "$count" -gt 0 ] || fail "no drag frame was painted"
  median=$(awk -v n="$count" 'NR == int((n + 1) / 2) {print}' "$work/latencies")
  # The log counts whole milliseconds: the mean of many moves tells fractions apart.
  mean=$(awk '{s += $1} END {printf "%.2f", s / NR}' "$work/latencies")
  worst=$(tail -n 1 "$work/latencies")
  echo "drag $1 (render window ${width}x${height}): $(awk -v t="$((ticks_after - ticks_before))" \
    -v hz="$(getconf CLK_TCK)" -v n="$moves" \
    'BEGIN {printf "%.2f ms of processor time a move (%d ticks of 1/%d s over %d moves)", 1000 * t / hz / n, t, hz, n}')"
  echo "drag $1: pointer event to the widget painted: median $median ms, mean $mean ms, worst $worst ms over $count painted moves"
  xdotool click 1
  sleep 0.5
}

measure_drag "at zoom 1"
# Seven notches of the wheel zoom in by 1.25 each.
read -r x y width height < <(render_window)
xdotool mousemove "$((x + width / 2))" "$((y + height / 2))"
for _ in $(seq 1 7); do
  xdotool click 4
  sleep 0.3
done
[ "$(grep -c 'pointer wheel 120' "$work/log")" -ge 7 ] || fail "the wheel notches did not reach the viewer"
sleep 1
measure_drag "zoomed in seven notches"
quit_with_f3_and_yes

# Idle with nothing to redraw: the wall clock held.
rm -f "$work/log"
start_viewer TZ=UTC FAKETIME="2024-01-15 10:08:30" DONT_FAKE_MONOTONIC=1 \
  LD_PRELOAD=/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1
wait_for_render_window
echo "idle CPU, time held: $(idle_cpu)"
quit_with_f3_and_yes
