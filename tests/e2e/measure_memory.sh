#!/usr/bin/env bash
# Measures the viewer's memory on a 3840 x 2160 screen (not a test; it prints figures):
#   - VmRSS with the frame maximised and the picture settled, and per render-window pixel,
#   - VmHWM while the frame is resized back and forth between the full screen and a
#     smaller size (the high-water mark is cleared first), beside that steady figure.
# usage: measure_memory.sh QUORB [STEPS]
set -euo pipefail
QUORB=$1
steps=${2:-6}
source "$(dirname "${BASH_SOURCE[0]}")/viewer_session.sh"

start_xvfb 3840x2160
start_window_manager

# The time held, so that the clock has nothing to redraw once the picture is up.
start_viewer TZ=UTC FAKETIME="2024-01-15 10:08:30" DONT_FAKE_MONOTONIC=1 \
  LD_PRELOAD=/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1
wait_for_render_window
frame=$(frame_window)

status_kb() { awk -v key="$1:" '$1 == key {print $2}' "/proc/$viewer_pid/status"; }
paints() { grep -c ' paint Quorb window ' "$work/log" || true; }
# True once the render window's paints have stopped for a second, with the given width (any
# width when none is given); the width is left in width.
settled_at() {
  local want=${1:-} before
  before=$(paints)
  sleep 1
  [ "$(paints)" = "$before" ] || return 1
  read -r _ _ width height < <(render_window)
  [ -z "$want" ] || [ "$width" = "$want" ]
}

# The window manager may not take the first request while it is still starting: it is asked again
# until the render window has grown.
maximised() {
  wmctrl -i -r "$frame" -b add,maximized_vert,maximized_horz
  sleep 0.5
  read -r _ _ width _ < <(render_window)
  [ "$width" -gt 3000 ]
}
wait_for 60 maximised || fail "the render window did not grow when maximised"
read -r _ _ large_width large_height < <(render_window)
wait_for 60 settled_at "$large_width" || fail "the maximised picture did not settle"
rss=$(status_kb VmRSS)
# QUORB_SMAPS=FILE keeps the viewer's memory map at that moment, for a closer look.
[ -n "${QUORB_SMAPS:-}" ] && cp "/proc/$viewer_pid/smaps" "$QUORB_SMAPS"
pixels=$((large_width * large_height))
awk -v kb="$rss" -v px="$pixels" -v w="$large_width" -v h="$large_height" 'BEGIN {
  printf "steady, maximised: render window %dx%d, VmRSS %.1f MB, %.2f bytes per window pixel\n",
    w, h, kb / 1024, kb * 1024 / px }'

# Back and forth between a smaller frame and the maximised one, each step settled.
echo 5 >"/proc/$viewer_pid/clear_refs"
for step in $(seq 1 "$steps"); do
  wmctrl -i -r "$frame" -b remove,maximized_vert,maximized_horz
  xdotool windowsize "$frame" 3600 2000
  smaller() { read -r _ _ width _ < <(render_window); [ "$width" -lt "$large_width" ]; }
  wait_for 60 smaller || fail "step $step: the render window did not shrink"
  wait_for 60 settled_at || fail "step $step: the smaller picture did not settle"
  read -r _ _ small_width small_height < <(render_window)
  [ "$step" = 1 ] && small_rss=$(status_kb VmRSS)
  wmctrl -i -r "$frame" -b add,maximized_vert,maximized_horz
  wait_for 60 settled_at "$large_width" || fail "step $step: the maximised picture did not settle"
done
hwm=$(status_kb VmHWM)
awk -v small="$small_rss" -v rss="$rss" -v px="$pixels" -v spx="$((small_width * small_height))" \
    -v sw="$small_width" -v sh="$small_height" 'BEGIN {
  printf "steady at %dx%d after the first shrink: VmRSS %.1f MB; between the two sizes %.2f bytes per added pixel\n",
    sw, sh, small / 1024, (rss - small) * 1024 / (px - spx) }'
rss_after=$(status_kb VmRSS)
awk -v hwm="$hwm" -v rss="$rss" -v after="$rss_after" -v px="$pixels" -v n="$steps" \
    -v sw="$small_width" -v sh="$small_height" 'BEGIN {
  printf "resizing %d times to %dx%d and back: VmHWM %.1f MB (%.2f bytes per pixel of the larger size), %.3f x the steady VmRSS; VmRSS after %.1f MB\n",
    n, sw, sh, hwm / 1024, hwm * 1024 / px, hwm / rss, after / 1024 }'
quit_with_f3_and_yes
