#!/usr/bin/env bash
# With the local time held, the viewer's render window under a real X server shows exactly
# the picture quorb-snapshot renders for the same size and time, pixel for pixel.
# usage: snapshot_match_test.sh QUORB SNAPSHOT HH:MM:SS
set -euo pipefail
QUORB=$1
SNAPSHOT=$2
TIME=$3
source "$(dirname "${BASH_SOURCE[0]}")/viewer_session.sh"

# The wall clock stands still at the time; the monotonic clock, which timers and the event
# loop run on, keeps going.
start_session TZ=UTC FAKETIME="2024-01-15 $TIME" DONT_FAKE_MONOTONIC=1 \
  LD_PRELOAD=/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1
read -r x y width height < <(render_window)
# The first tick sets the hands; with the time held no later tick changes the picture.
settled() {
  screenshot "$work/viewer.png" "$x" "$y" "$width" "$height"
  sleep 1.2
  screenshot "$work/again.png" "$x" "$y" "$width" "$height"
  [ "$(convert "$work/viewer.png" -format '%[hex:p{2,2}]' info:)" = "807060" ] &&
    [ "$(differing_pixels "$work/viewer.png" "$work/again.png")" = 0 ]
}
wait_for 60 settled || fail "the render window did not settle"
"$SNAPSHOT" --size "${width}x${height}" --time "$TIME" --out "$work/snapshot.png" >/dev/null ||
  fail "quorb-snapshot failed"
differing=$(differing_pixels "$work/viewer.png" "$work/snapshot.png")
[ "$differing" = 0 ] || {
  cp "$work/viewer.png" "$work/snapshot.png" "${TMPDIR:-/tmp}/" 2>/dev/null || true
  fail "$differing pixels of the ${width}x${height} render window differ from quorb-snapshot's picture"
}
quit_with_f3_and_yes
echo "PASS: the ${width}x${height} render window at $TIME equals quorb-snapshot's picture"
