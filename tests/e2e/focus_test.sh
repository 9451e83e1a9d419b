#!/usr/bin/env bash
# Under a real X server with no window manager to hand the focus back: after the lighting
# dialog is cancelled and after the question is answered No, the frame takes the keys again,
# so that F3 asks once more and Yes ends the viewer with exit code 0.
# usage: focus_test.sh QUORB
set -euo pipefail
QUORB=$1
source "$(dirname "${BASH_SOURCE[0]}")/viewer_session.sh"

start_session
frame=$(frame_window)
focus_on_frame() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$frame" ]; }
wait_for 20 focus_on_frame || fail "the frame never got the focus"

# View, Light, Brightness through the menu bar's mnemonics, then Esc. On a loaded machine a
# key can come before its menu is up; the menus are then closed and the keys sent again.
dialog_shown() { xdotool search --onlyvisible --name '^Освещение$' >/dev/null; }
open_lighting_dialog() {
  local attempt
  for attempt in 1 2 3; do
    xdotool key alt+v
    sleep 0.5
    xdotool key l
    sleep 0.5
    xdotool key b
    wait_for 10 dialog_shown && return 0
    xdotool key Escape
    sleep 0.3
    xdotool key Escape
    wait_for 5 focus_on_frame || true
  done
  return 1
}
open_lighting_dialog || fail "the lighting dialog did not open"
xdotool key Escape
dialog_gone() { ! dialog_shown; }
wait_for 20 dialog_gone || fail "Esc did not cancel the lighting dialog"
wait_for 20 focus_on_frame || fail "the frame did not get the focus back from the dialog"

xdotool key F3
wait_for 20 logged 'box Are you sure you want to quit?' || fail "F3 did not ask the question"
answer_box Escape
wait_for 20 focus_on_frame || fail "the frame did not get the focus back from the box"
kill -0 "$viewer_pid" || fail "the viewer ended on No"

xdotool key F3
asked() { [ "$(grep -c 'box Are you sure you want to quit?' "$work/log")" = 2 ]; }
wait_for 20 asked || fail "F3 did not ask again"
answer_box Return
wait_for_exit 30
[ "$exit_code" = 0 ] || fail "exit code $exit_code after Yes"
echo "PASS: the frame took the keys again after the dialog and after No"
