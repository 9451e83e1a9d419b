#!/usr/bin/env bash
# The viewer under a real X server: it starts, shows the clock in its render window, answers
# F3 with the question and ends on Yes with exit code 0 and its configuration written.
# usage: quit_test.sh QUORB
set -euo pipefail
QUORB=$1
source "$(dirname "${BASH_SOURCE[0]}")/viewer_session.sh"

start_session
read -r x y width height < <(render_window)
# The first frame: the corner shows the background, the middle the clock. Both are looked for
# in the same screenshot, for as long as a slow start needs.
clock=0
shows_the_clock() {
  screenshot "$work/render.png" "$x" "$y" "$width" "$height"
  [ "$(convert "$work/render.png" -format '%[hex:p{2,2}]' info:)" = "807060" ] || return 1
  clock=$(convert "$work/render.png" -fill white +opaque '#807060' -fill black -opaque '#807060' \
            -format '%[fx:mean*w*h]' info:)
  [ "${clock%.*}" -gt 2000 ]
}
wait_for 120 shows_the_clock ||
  fail "the render window never showed the clock on the background ($clock clock pixels)"

press_key F3
wait_for 20 logged 'box Are you sure you want to quit?' || fail "F3 did not ask the question"
answer_box Return
wait_for_exit 30
[ "$exit_code" = 0 ] || fail "exit code $exit_code after Yes"
[ -f "$work/quorb.CFG" ] || fail "no configuration written"
[ "$(stat -c %s "$work/quorb.CFG")" = 52 ] || fail "the configuration is not 52 bytes"
[ "$(head -c 6 "$work/quorb.CFG")" = "1.00.3" ] || fail "the configuration has another version"
echo "PASS: clock shown in a ${width}x${height} render window, F3 asked, Yes ended with 0"
