#!/usr/bin/env bash
# Sourced by what runs the viewer under Xvfb (the screenshot, the installed-viewer test).
set -euo pipefail

# quorb_start_xvfb DIR: starts Xvfb, 1280 x 1024 at 24 bits, on a display number that the
# server picks free itself (so that several can run at once), and exports DISPLAY. Its log
# and display number go into DIR. Stop it with quorb_stop_xvfb.
quorb_start_xvfb() {
  local dir=$1 tries
  Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x1024x24 3>"$dir/display" 2>"$dir/xvfb.log" &
  QUORB_XVFB_PID=$!
  for ((tries = 0; tries < 100; ++tries)); do
    [ -s "$dir/display" ] && break
    if ! kill -0 "$QUORB_XVFB_PID" 2>/dev/null; then
      cat "$dir/xvfb.log" >&2
      return 1
    fi
    sleep 0.1
  done
  [ -s "$dir/display" ] || { echo "Xvfb did not start" >&2; return 1; }
  export DISPLAY=":$(cat "$dir/display")"
}

quorb_stop_xvfb() {
  [ -n "${QUORB_XVFB_PID:-}" ] || return 0
  kill "$QUORB_XVFB_PID" 2>/dev/null || true
  wait "$QUORB_XVFB_PID" 2>/dev/null || true
  QUORB_XVFB_PID=
}

# quorb_wait_for_window NAME SECONDS: prints the id of the first window whose title is NAME,
# once it is mapped; fails after SECONDS.
quorb_wait_for_window() {
  timeout "$2" xdotool search --sync --onlyvisible --name "^$1\$" | sed -n 1p
}
