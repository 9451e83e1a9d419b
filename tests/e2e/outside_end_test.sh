#!/usr/bin/env bash
# The viewer under a real X server, ended from outside while the rotate tool follows the
# pointer: by a signal (TERM, INT or HUP), by its session manager's save and end of the
# session (session: both exit code 0), by the X server's end (xserver), by the X server
# closing its connection (connection, as xkill does) or by its main window destroyed through
# the X server (window: all three exit code 4). Every way, the frame's new place
# and the light chosen from the menu are in the saved 52-byte record, and no question asked.
# usage: outside_end_test.sh QUORB TERM|INT|HUP|session|xserver|connection|window [SESSION_MANAGER]
set -euo pipefail
QUORB=$1
MODE=$2
SESSION_MANAGER_PROGRAM=${3:-}
source "$(dirname "${BASH_SOURCE[0]}")/viewer_session.sh"

case "$MODE" in
  TERM | INT | HUP | session) expected_code=0 ;;
  xserver | connection | window) expected_code=4 ;;
  *) echo "unknown mode $MODE" >&2; exit 2 ;;
esac

# session: a session manager of the test's own, told what to do through a pipe.
manager_pid=""
session=()
if [ "$MODE" = session ]; then
  mkfifo "$work/manager-in"
  "$SESSION_MANAGER_PROGRAM" "$work/manager-address" <"$work/manager-in" >"$work/manager-out" \
    2>"$work/manager-err" &
  manager_pid=$!
  exec 5>"$work/manager-in"
  manager_said() { grep -qx -- "$1" "$work/manager-out"; }
  wait_for 20 manager_said listening || fail "the session manager did not start"
  session=(SESSION_MANAGER="$(cat "$work/manager-address")")
fi

# An odd minute, with the clock stopped: the light stays where the menu puts it (in even
# minutes the clock sweeps it round).
start_session "${session[@]}" TZ=UTC FAKETIME="2024-01-15 13:37:42" DONT_FAKE_MONOTONIC=1 \
  LD_PRELOAD=/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1
if [ "$MODE" = session ]; then
  wait_for 30 manager_said registered || fail "the viewer did not register with the session manager"
fi
frame=$(frame_window)
[ -n "$frame" ] || fail "no frame window"

# The frame moved and sized by the X server; the services know once the render window has
# painted at the new place.
xdotool windowmove "$frame" 200 150
xdotool windowsize "$frame" 700 500
placed() {
  read -r x _ width _ < <(render_window)
  [ "$x" -ge 200 ] && [ "$x" -lt 220 ] && [ "$width" -lt 700 ]
}
wait_for 30 placed || fail "the frame did not move (render window at $(render_window))"

# The viewer's top-level windows on the screen: the frame, and each menu while it is open
# (the render window, a native child of the frame, is not one).
shown_windows() { xdotool search --maxdepth 1 --onlyvisible --pid "$viewer_pid" 2>/dev/null | wc -l; }
windows_shown() { [ "$(shown_windows)" = "$1" ]; }

# key_until_shown KEY COUNT: presses the key, then waits until COUNT windows are shown.
key_until_shown() { xdotool key "$1"; wait_for 10 windows_shown "$2"; }

# View, Light and "Left" (the sixth item) by the keyboard, once the frame has the focus. On a
# loaded machine a key can still get lost; the menus are then closed and the keys sent again.
focus_on_frame() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$frame" ]; }
choose_left_light() {
  local attempt
  for attempt in 1 2 3; do
    xdotool windowfocus "$frame"
    wait_for 20 focus_on_frame || continue
    if key_until_shown alt+v 2 && key_until_shown l 3; then
      xdotool key Down Down Down Down Down
      key_until_shown Return 1 && return 0
    fi
    xdotool key Escape Escape
    wait_for 10 windows_shown 1 || true
  done
  return 1
}
choose_left_light || fail "the Light menu's Left could not be chosen"

# The rotate tool from the popup menu, then the pointer moving over the render window.
read -r x y width height < <(render_window)
xdotool mousemove $((x + width / 2)) $((y + height / 2))
xdotool click 3
wait_for 10 windows_shown 2 || fail "the popup menu did not open"
key_until_shown r 1 || fail "r did not choose the rotate tool"
moves_before=$(grep -c 'pointer move' "$work/log" || true)
# Until the X server is gone, when the X server's end is the test.
(
  for step in $(seq 400); do
    xdotool mousemove $((x + width / 2 + step % 80)) $((y + height / 2 + step % 50)) \
      2>/dev/null || break
    sleep 0.02
  done
) &
mover=$!
trap 'kill "$mover" $manager_pid 2>/dev/null || true; cleanup' EXIT
moved() { [ "$(grep -c 'pointer move' "$work/log")" -gt $((moves_before + 20)) ]; }
wait_for 30 moved || fail "the pointer moves did not reach the viewer"

case "$MODE" in
  TERM | INT | HUP) kill -s "$MODE" "$viewer_pid" ;;
  xserver)
    kill "$xvfb_pid"
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=""
    ;;
  connection) xkill -id "$frame" >/dev/null ;;
  window) xdotool windowclose "$frame" ;;
  session)
    # The save comes first, and the viewer runs on after it: the session may still go on.
    echo save >&5
    wait_for 30 manager_said "save-done 1" || fail "the viewer did not finish the save"
    [ -f "$work/quorb.CFG" ] || fail "the session manager's save wrote no settings"
    kill -0 "$viewer_pid" || fail "the viewer ended on the save"
    echo die >&5
    ;;
esac
wait_for_exit 60
kill "$mover" 2>/dev/null || true
wait "$mover" 2>/dev/null || true
[ "$exit_code" = "$expected_code" ] || fail "exit code $exit_code, not $expected_code"
if logged 'box Are you sure you want to quit?'; then fail "the close question was asked"; fi

[ -f "$work/quorb.CFG" ] || fail "no settings written"
[ "$(stat -c %s "$work/quorb.CFG")" = 52 ] || fail "the settings are not 52 bytes"
[ "$(head -c 6 "$work/quorb.CFG")" = "1.00.3" ] || fail "the settings have another version"
# Frame x, y, width and height: y counts from the bottom of the 1024-pixel screen.
placement=$(od -A n -t d4 -j 36 -N 16 "$work/quorb.CFG" | xargs)
[ "$placement" = "200 374 700 500" ] || fail "saved placement $placement, not 200 374 700 500"
light=$(od -A n -t f4 -j 24 -N 12 "$work/quorb.CFG" | awk '{printf "%.3f %.3f %.3f", $1, $2, $3}')
[ "$light" = "-0.600 0.000 0.800" ] || fail "saved light $light, not the menu's Left"
echo "PASS: ended by $MODE during a rotate drag, exit code $exit_code; placement and light saved"
