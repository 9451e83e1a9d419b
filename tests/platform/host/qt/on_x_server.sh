#!/usr/bin/env bash
# Runs a test program of the Qt host on an X server of its own (Xvfb) instead of Qt's offscreen
# platform, so that what it reads back is what the X server shows.
# usage: on_x_server.sh PROGRAM [ARGUMENTS...]
set -euo pipefail
displayfile=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$displayfile" >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; rm -f "$displayfile"' EXIT
for _ in $(seq 100); do
  [ -s "$displayfile" ] && break
  sleep 0.05
done
[ -s "$displayfile" ] || { echo "Xvfb did not start" >&2; exit 1; }
DISPLAY=":$(head -n 1 "$displayfile")" QUORB_TEST_QT_PLATFORM=xcb "$@"
