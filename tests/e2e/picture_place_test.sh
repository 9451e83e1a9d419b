#!/usr/bin/env bash
# Under a real X server with a window manager, the time held: the clock keeps its place about
# the render window's centre when the frame is made smaller and when it is maximised; the wheel
# zooms the clock about its middle, a quarter a notch; Esc ends a chosen tool before it moves.
# usage: picture_place_test.sh QUORB
set -euo pipefail
QUORB=$1
source "$(dirname "${BASH_SOURCE[0]}")/viewer_session.sh"

start_xvfb
start_window_manager
start_viewer TZ=UTC FAKETIME="2024-01-15 10:08:30" DONT_FAKE_MONOTONIC=1 \
  LD_PRELOAD=/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1
wait_for_render_window
frame=$(frame_window)

# The frame's place on the screen now: X Y.
frame_place() {
  xwininfo -id "$frame" | awk '/Absolute upper-left X:/ {x = $4} /Absolute upper-left Y:/ {y = $4} END {print x, y}'
}
# The render window's place and size: its size from its last paint, its place from the frame's
# place now and the render window's place within the frame. A frame moved after the last paint
# (the window manager may move it after resizing it) leaves that paint's place behind.
placed_render_window() {
  local fx fy
  read -r _ _ rw rh < <(render_window)
  read -r fx fy < <(frame_place)
  echo $((fx + inset_x)) $((fy + inset_y)) "$rw" "$rh"
}

# The render window's place within the frame, from the first paint: the frame has not moved
# since it was shown.
read -r first_x first_y _ _ < <(render_window)
read -r frame_x frame_y < <(frame_place)
inset_x=$((first_x - frame_x))
inset_y=$((first_y - frame_y))

# The render window once its picture stands still: its place and the clock's box in it.
settled_box() {
  read -r x y width height < <(placed_render_window)
  screenshot "$work/one.png" "$x" "$y" "$width" "$height"
  sleep 1.2
  read -r x2 y2 width2 height2 < <(placed_render_window)
  [ "$x $y $width $height" = "$x2 $y2 $width2 $height2" ] || return 1
  screenshot "$work/two.png" "$x" "$y" "$width" "$height"
  [ "$(convert "$work/one.png" -format '%[hex:p{2,2}]' info:)" = "807060" ] &&
    [ "$(differing_pixels "$work/one.png" "$work/two.png")" = 0 ] || return 1
  read -r bx by bw bh < <(clock_box "$work/two.png")
}
wait_for 60 settled_box || fail "the first picture did not settle"
[ "$bw" -gt 100 ] || fail "no clock in the first picture (box ${bw}x$bh)"
read -r w0 h0 bx0 by0 bw0 bh0 <<<"$width $height $bx $by $bw $bh"

# expect_moved_box WHAT: the clock's box of the first picture moved with the window's centre
# (the services' halves, rounded down, with y upwards) and cut to the window, within a pixel.
expect_moved_box() {
  local dx=$((width / 2 - w0 / 2)) dy=$(((height - h0) - (height / 2 - h0 / 2)))
  local left=$((bx0 + dx)) top=$((by0 + dy)) right=$((bx0 + bw0 + dx)) bottom=$((by0 + bh0 + dy))
  ((left < 0)) && left=0
  ((top < 0)) && top=0
  ((right > width)) && right=$width
  ((bottom > height)) && bottom=$height
  local e
  for e in $((bx - left)) $((by - top)) $((bx + bw - right)) $((by + bh - bottom)); do
    [ "${e#-}" -le 1 ] || fail "$1: the clock's box is ${bw}x$bh+$bx+$by in ${width}x$height; expected $((right - left))x$((bottom - top))+$left+$top (first ${bw0}x$bh0+$bx0+$by0 in ${w0}x$h0)"
  done
}

# Smaller than the clock's place: the clock stays in view about the middle.
xdotool windowsize "$frame" 420 330
resized() { settled_box && [ "$width" -lt "$w0" ]; }
wait_for 60 resized || fail "the render window did not shrink (${width}x$height)"
expect_moved_box "made smaller"

wmctrl -i -r "$frame" -b add,maximized_vert,maximized_horz
maximised() { settled_box && [ "$width" -gt "$w0" ]; }
wait_for 60 maximised || fail "the render window did not grow when maximised (${width}x$height)"
expect_moved_box "maximised"

# The wheel over the picture: a notch away enlarges the clock by a quarter about its middle,
# two notches back make it 0.64 of that.
read -r w1 h1 bx1 by1 bw1 bh1 <<<"$width $height $bx $by $bw $bh"
xdotool mousemove $((x + width / 4)) $((y + height / 4))
expect_zoomed() {
  local ratio=$1 what=$2
  local got=$((1000 * bw / bw1)) low=$((ratio - 25)) high=$((ratio + 25))
  ((got >= low && got <= high)) || fail "$what: the clock's width went from $bw1 to $bw"
  local dcx=$(((2 * bx + bw) - (2 * bx1 + bw1))) dcy=$(((2 * by + bh) - (2 * by1 + bh1)))
  [ "${dcx#-}" -le 4 ] && [ "${dcy#-}" -le 4 ] || fail "$what: the clock's middle moved by $dcx/2, $dcy/2"
}
xdotool click 4
zoomed_in() { settled_box && [ "$bw" -gt "$bw1" ]; }
wait_for 60 zoomed_in || fail "a notch of the wheel did not enlarge the clock (width $bw)"
expect_zoomed 1250 "a notch away"
xdotool click 5
sleep 0.2
xdotool click 5
zoomed_out() { settled_box && [ "$bw" -lt "$bw1" ]; }
wait_for 60 zoomed_out || fail "two notches back did not shrink the clock (width $bw)"
expect_zoomed 800 "two notches back"

# Esc ends the rotate tool before it moves: moving the pointer then turns nothing.
cp "$work/two.png" "$work/before-tool.png"
xdotool mousemove $((x + width / 2 + 40)) $((y + height / 2 + 20))
rotate_chosen() { logged ' text 601 screan X-Y rotation'; }
for attempt in 1 2 3; do
  xdotool click 3
  sleep 0.5
  xdotool key r
  wait_for 10 rotate_chosen && break
  xdotool key Escape
done
rotate_chosen || fail "the rotate tool could not be chosen from the tool menu"
xdotool key Escape
sleep 0.5
xdotool mousemove $((x + width / 2 + 140)) $((y + height / 2 + 90))
sleep 1
wait_for 60 settled_box || fail "the picture did not settle after Esc"
[ "$(differing_pixels "$work/before-tool.png" "$work/two.png")" = 0 ] ||
  fail "after Esc the pointer still turned the view"

quit_with_f3_and_yes
echo "PASS: the clock kept its place about the centre through a resize and a maximise, the wheel zoomed it, Esc ended the tool"
