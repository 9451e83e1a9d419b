#!/usr/bin/env bash
# Under a German locale, whose decimal separator is a comma: the lighting dialog shows the
# brightness with a point, reads "2,5" and "7.5" alike, and the status line's render time has
# a point.
# usage: locale_test.sh QUORB
set -euo pipefail
QUORB=$1
source "$(dirname "${BASH_SOURCE[0]}")/viewer_session.sh"

mapfile -t locale < <(german_locale_environment)
# The check that the locale really loads: the C library's own printf writes a comma in it.
[ "$(env "${locale[@]}" printf '%.3f' 1)" = "1,000" ] || fail "de_DE.UTF-8 does not write 1,000"
start_session "${locale[@]}"

shows() { [ "$(control_text 100)" = "$1" ]; }
dialog_gone() { [ -z "$(lighting_dialog_id)" ]; }
open_lighting_dialog >/dev/null || fail "the lighting dialog did not open"
wait_for 10 shows "1.000" || fail "the dialog shows the brightness as \"$(control_text 100)\""
for typed in "2,5:2.500" "7.5:7.500"; do
  xdotool type --delay 50 "${typed%%:*}"
  xdotool key Tab Tab space
  wait_for 20 dialog_gone || fail "OK did not end the dialog"
  open_lighting_dialog >/dev/null || fail "the lighting dialog did not open again"
  wait_for 10 shows "${typed#*:}" ||
    fail "typing ${typed%%:*} stored a brightness shown as \"$(control_text 100)\""
done
xdotool key Escape
wait_for 20 dialog_gone || fail "Esc did not cancel the dialog"

# The render time, field 603, as the last frames gave it.
times=$(grep ' text 603 ' "$work/log" | sed 's/^[0-9]* text 603 //' | grep -v '^$' || true)
[ -n "$times" ] || fail "the status line showed no render time"
if grep -q ',' <<<"$times" || ! grep -q '^[0-9]*\.[0-9][0-9][0-9]$' <<<"$times"; then
  fail "the status line's render times are not written with a point: $(tr '\n' ' ' <<<"$times")"
fi

quit_with_f3_and_yes
echo "PASS: under de_DE.UTF-8 the dialog shows 1.000, reads 2,5 and 7.5, and the render time has a point"
