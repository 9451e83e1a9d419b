#!/usr/bin/env bash
# Under a real X server without a window manager: the frame, the lighting dialog and the quit
# question carry the program icon at the sizes of the icon files; the frame's window class is
# the one the desktop entry names; the dialog and the box open centred over the frame; the
# brightness field opens with its text selected, so that typing replaces it.
# usage: desktop_test.sh QUORB DESKTOP_ENTRY
set -euo pipefail
QUORB=$1
ENTRY=$2
source "$(dirname "${BASH_SOURCE[0]}")/viewer_session.sh"

expected_icons=$'32x32\n64x64\n128x128\n256x256'
# Centre over centre, within a pixel of rounding.
centred_over() {
  local x y w h fx fy fw fh
  read -r x y w h < <(window_geometry "$1")
  read -r fx fy fw fh < <(window_geometry "$2")
  local dx=$(((2 * x + w) - (2 * fx + fw))) dy=$(((2 * y + h) - (2 * fy + fh)))
  [ "${dx#-}" -le 2 ] && [ "${dy#-}" -le 2 ] ||
    { echo "window $1 at $x,$y ${w}x$h is not centred over $fx,$fy ${fw}x$fh" >&2; return 1; }
}

start_session
frame=$(frame_window)
[ "$(icon_sizes "$frame")" = "$expected_icons" ] ||
  fail "the frame's icons are $(icon_sizes "$frame" | tr '\n' ' ')"
class=$(xprop -id "$frame" WM_CLASS | sed 's/.*", "\(.*\)"$/\1/')
wanted=$(sed -n 's/^StartupWMClass=//p' "$ENTRY")
[ -n "$wanted" ] && [ "$class" = "$wanted" ] ||
  fail "the frame's window class \"$class\" is not the desktop entry's \"$wanted\""

# Away from the screen's middle, so that a dialog placed by the screen would show it.
xdotool windowmove "$frame" 40 30
xdotool windowsize "$frame" 700 500
moved() { [ "$(window_geometry "$frame")" = "40 30 700 500" ]; }
wait_for 20 moved || fail "the frame did not move to 40,30 700x500: $(window_geometry "$frame")"

dialog=$(open_lighting_dialog) || fail "the lighting dialog did not open"
[ "$(icon_sizes "$dialog")" = "$expected_icons" ] ||
  fail "the dialog's icons are $(icon_sizes "$dialog" | tr '\n' ' ')"
placed() { centred_over "$dialog" "$frame" 2>/dev/null; }
wait_for 10 placed || centred_over "$dialog" "$frame" || fail "the dialog is not over the frame"
[ "$(control_text 100)" = "1.000" ] || fail "the brightness field shows \"$(control_text 100)\""
# Typing replaces the selected text; Tab twice reaches OK, which the space bar presses.
xdotool type --delay 50 "2.5"
xdotool key Tab Tab space
dialog_gone() { [ -z "$(lighting_dialog_id)" ]; }
wait_for 20 dialog_gone || fail "OK did not end the dialog"
dialog=$(open_lighting_dialog) || fail "the lighting dialog did not open again"
shows() { [ "$(control_text 100)" = "$1" ]; }
wait_for 10 shows "2.500" ||
  fail "typing 2.5 over the selected text stored \"$(control_text 100)\" instead of 2.500"
xdotool key Escape
wait_for 20 dialog_gone || fail "Esc did not cancel the dialog"

press_key F3
wait_for 20 logged 'box Are you sure you want to quit?' || fail "F3 did not ask the question"
box_window() { xdotool search --onlyvisible --name '^Quorb$' | grep -vx "$frame" | head -n 1; }
box_shown() { [ -n "$(box_window)" ]; }
wait_for 20 box_shown || fail "the question box is not shown"
box=$(box_window)
box_placed() { centred_over "$box" "$frame" 2>/dev/null; }
wait_for 10 box_placed || centred_over "$box" "$frame" || fail "the question is not over the frame"
[ "$(icon_sizes "$box")" = "$expected_icons" ] ||
  fail "the box's icons are $(icon_sizes "$box" | tr '\n' ' ')"
answer_box Return
wait_for_exit 30
[ "$exit_code" = 0 ] || fail "exit code $exit_code after Yes"
echo "PASS: icons on every window, the desktop entry's class, dialog and box over the frame, the field's text replaced by typing"
