#!/usr/bin/env bash
# The viewer under a real X server opens a .vox file from its command line, through
# File > Open... (Ctrl+O and Qt's file dialog) and dropped on its window, and its render window
# then shows exactly the picture quorb-snapshot --model renders at the same size; a file that
# cannot be read is named in a box and the model stays.
# usage: model_test.sh QUORB SNAPSHOT XDND_DROP
set -euo pipefail
QUORB=$1
SNAPSHOT=$2
DROP=$(realpath "$3")
source "$(dirname "${BASH_SOURCE[0]}")/viewer_session.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../write_vox.sh"

write_box_vox "$work/box.vox" 24 10 16
printf 'VOX \001' >"$work/short.vox"

# The render window settled: two screenshots a moment apart agree and it is not all
# background.
settled_on() {
  screenshot "$work/viewer.png" "$x" "$y" "$width" "$height"
  sleep 0.5
  screenshot "$work/again.png" "$x" "$y" "$width" "$height"
  [ "$(differing_pixels "$work/viewer.png" "$work/again.png")" = 0 ] &&
    [ "$(differing_pixels "$work/viewer.png" "$work/expected.png")" = 0 ]
}

expect_snapshot() {
  "$SNAPSHOT" --model "$work/box.vox" --size "${width}x${height}" --out "$work/expected.png" >/dev/null ||
    fail "quorb-snapshot --model failed"
  wait_for 60 settled_on || {
    cp "$work/viewer.png" "$work/expected.png" "${TMPDIR:-/tmp}/" 2>/dev/null || true
    fail "$1: $(differing_pixels "$work/viewer.png" "$work/expected.png") pixels differ from quorb-snapshot --model"
  }
}

# From the command line.
start_xvfb
(cd "$work" && exec env -u QT_QPA_PLATFORM QUORB_QT_LOG="$work/log" "$QUORB" box.vox \
   >"$work/stdout" 2>"$work/stderr") &
viewer_pid=$!
wait_for_render_window
read -r x y width height < <(render_window)
expect_snapshot "opened from the command line"
quit_with_f3_and_yes
grep -qx "$work/box.vox" "$work/quorb.RECENT" || fail "quorb.RECENT does not hold the file"

# Through File > Open...: the dialog, a file that cannot be read, then the model.
rm -f "$work/log" "$work/quorb.RECENT"
start_viewer
wait_for_render_window
read -r x y width height < <(render_window)
open_file() {
  press_key ctrl+o
  wait_for 20 logged 'file dialog Open a voxel model' || fail "Ctrl+O did not open the file dialog"
  dialog_up() { xdotool search --onlyvisible --name 'Open a voxel model' >/dev/null; }
  wait_for 20 dialog_up || fail "the file dialog did not show"
  sleep 0.5
  xdotool type --delay 20 "$1"
  xdotool key Return
}
open_file "$work/box.vox"
expect_snapshot "opened through File > Open..."
open_file "$work/short.vox"
wait_for 30 logged "box .*short.vox" || fail "no box named the file that cannot be read"
answer_box Return
# Once the box has gone from over it, the window shows the model as before.
wait_for 30 settled_on || fail "the model changed after a file that cannot be read"
quit_with_f3_and_yes
# Dropped on the window, as a file manager drops it.
rm -f "$work/log"
start_viewer
wait_for_render_window
read -r x y width height < <(render_window)
"$DROP" "$(frame_window)" "$work/box.vox" || fail "the drop was not taken"
expect_snapshot "dropped on the window"
quit_with_f3_and_yes
echo "PASS: the viewer showed box.vox from its command line, from File > Open... and dropped, as quorb-snapshot --model does"
