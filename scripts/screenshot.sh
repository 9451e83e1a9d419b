#!/usr/bin/env bash
# Takes the README's screenshot, docs/screenshot.png: builds the viewer, starts it under Xvfb
# in an empty folder (so with the built-in settings) with the clock at 10:08:30, waits until
# the clock has been drawn, and writes the viewer's window, menu bar and status line included
# (Xvfb has no window manager, so there is no title bar).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
source "$QUORB_ROOT/scripts/xvfb.sh"
quorb_install_packages
quorb_build "$QUORB_ROOT/build" quorb

work=$(mktemp -d)
viewer=
cleanup() {
  [ -z "$viewer" ] || kill "$viewer" 2>/dev/null || true
  quorb_stop_xvfb
  rm -rf "$work"
}
trap cleanup EXIT

echo "Taking the screenshot"
quorb_start_xvfb "$work"
# faketime starts the clock at a fixed time of day and lets it run on from there.
(cd "$work" && exec faketime -f '@2026-12-24 10:08:30' "$QUORB_ROOT/build/app/quorb" \
  >"$work/viewer.log" 2>&1) &
viewer=$!
# The window keeps the size the host gives it: the start-up view is fitted to that size, and a
# later resize would leave the clock off centre.
window=$(quorb_wait_for_window Quorb 30) || { cat "$work/viewer.log" >&2; exit 1; }
# The scene build and the first full-detail frame take a few seconds at most.
sleep 4
mkdir -p "$QUORB_ROOT/docs"
import -window "$window" "$QUORB_ROOT/docs/screenshot.png"
echo "Wrote $QUORB_ROOT/docs/screenshot.png"
