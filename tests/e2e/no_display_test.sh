#!/usr/bin/env bash
# Without a display the viewer says so in one line, names quorb-snapshot and ends with code 3.
# usage: no_display_test.sh QUORB
set -euo pipefail
QUORB=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/quorb-e2e.XXXXXX")
trap 'rm -rf "$work"' EXIT

# A display number no X server has.
number=$((RANDOM + 2000))
while [ -e "/tmp/.X11-unix/X$number" ] || [ -e "/tmp/.X$number-lock" ]; do number=$((number + 1)); done

for display in "" ":$number"; do
  code=0
  (cd "$work" && env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY DISPLAY="$display" "$QUORB" \
     >"$work/stdout" 2>"$work/stderr") || code=$?
  [ "$code" = 3 ] || { echo "FAIL: DISPLAY='$display' gave exit code $code, not 3" >&2; exit 1; }
  [ "$(wc -l <"$work/stderr")" = 1 ] || { echo "FAIL: not one line on stderr:" >&2; cat "$work/stderr" >&2; exit 1; }
  grep -q '^quorb: cannot open a display' "$work/stderr" || { echo "FAIL: $(cat "$work/stderr")" >&2; exit 1; }
  grep -q 'quorb-snapshot' "$work/stderr" || { echo "FAIL: quorb-snapshot not named" >&2; exit 1; }
  [ ! -e "$work/quorb.CFG" ] || { echo "FAIL: a configuration was written" >&2; exit 1; }
  echo "DISPLAY='$display': $(cat "$work/stderr")"
done
echo "PASS: no display, exit code 3"
