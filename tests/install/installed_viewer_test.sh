#!/usr/bin/env bash
# installed_viewer_test.sh PREFIX SOURCE_DIR: starts the viewer installed in PREFIX as its
# desktop entry does, under Xvfb, from a folder without the help library. The viewer must read
# the help panels from the installed library, leave the folder it was started from alone, and
# keep its settings in the per-user configuration folder when F3 and Yes end it.
set -euo pipefail
prefix=$1 source=$2
source "$source/scripts/xvfb.sh"

scratch=$(mktemp -d)
viewer= watcher=
cleanup() {
  for pid in $viewer $watcher; do kill "$pid" 2>/dev/null || true; done
  quorb_stop_xvfb
  rm -rf "$scratch"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  if [ -s "$scratch/viewer.log" ]; then
    echo "The viewer said:"
    cat "$scratch/viewer.log"
  fi
  exit 1
}
# wait_until SECONDS COMMAND...: true once COMMAND succeeds, false after SECONDS.
wait_until() {
  local end=$((SECONDS + $1))
  shift
  until "$@"; do
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.1
  done
}

# The desktop entry's command, without its quotes and the file it passes on.
command=$(sed -n 's/^Exec="\(.*\)" %f$/\1/p' "$prefix/share/applications/org.quorb.Quorb.desktop")
[ -x "$command" ] || fail "the desktop entry's command \"$command\" cannot be run"

# The help instance reads the library while the viewer starts; the kernel reports each open
# and read of the installed copy.
inotifywait -m -e open -e access --format '%f %e' "$prefix/share/quorb" \
  >"$scratch/library-events" 2>"$scratch/watch.log" &
watcher=$!
wait_until 10 grep -q 'Watches established' "$scratch/watch.log" || fail "inotifywait did not start"

quorb_start_xvfb "$scratch"
mkdir "$scratch/started-here" "$scratch/home"
# The file, named relative to the folder the entry is started from, as %f may give it.
source "$source/tests/write_vox.sh"
write_box_vox "$scratch/started-here/box.vox" 12 6 8
(cd "$scratch/started-here" &&
  exec env -u QT_QPA_PLATFORM HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config" \
    "$command" box.vox >"$scratch/viewer.log" 2>&1) &
viewer=$!

window=$(quorb_wait_for_window Quorb 60) || fail "no window titled Quorb"
wait_until 30 grep -qx 'MARLOX.HLP ACCESS' "$scratch/library-events" ||
  fail "the viewer did not read $prefix/share/quorb/MARLOX.HLP"

# The model shown is added to the recent files once it is loaded, which a slow start may take
# a while for.
wait_until 60 test -s "$scratch/config/quorb/quorb.RECENT" || fail "the file passed on was not opened"

# F3 asks "Are you sure you want to quit?"; Enter gives the default answer, Yes. A slow start
# (a sanitizer build on a loaded machine) may not take the first key yet: F3 is pressed again
# while no question is up.
asked() { test "$(xdotool search --onlyvisible --name '^Quorb$' | wc -l)" -ge 2; }
for attempt in 1 2 3 4; do
  asked && break
  xdotool windowfocus --sync "$window" key F3
  wait_until 10 asked && break
done
asked || fail "no question after F3"
# Enter reaches the box only once the box has the focus.
box_has_focus() { test "$(xdotool getwindowfocus 2>/dev/null)" != "$window"; }
wait_until 20 box_has_focus || fail "the question never got the focus"
xdotool key Return
wait_until 30 eval '! kill -0 "$viewer" 2>/dev/null' || fail "the viewer did not end after Yes"
status=0
wait "$viewer" || status=$?
viewer=
[ "$status" = 0 ] || fail "exit code $status, not 0"

settings=$scratch/config/quorb/quorb.CFG
[ -f "$settings" ] || fail "no settings file in $scratch/config/quorb"
[ "$(stat -c %s "$settings")" = 52 ] || fail "the settings file has $(stat -c %s "$settings") bytes"
[ "$(head -c 6 "$settings")" = 1.00.3 ] || fail "the settings file does not begin with 1.00.3"
[ "$(ls -A "$scratch/started-here")" = box.vox ] || fail "the viewer wrote into the folder it was started from"
# The model opened: it heads the recent files, by its whole path.
[ "$(head -n 1 "$scratch/config/quorb/quorb.RECENT" 2>/dev/null)" = "$scratch/started-here/box.vox" ] ||
  fail "the file passed on was not opened (quorb.RECENT: $(cat "$scratch/config/quorb/quorb.RECENT" 2>&1))"
echo "the installed viewer started from its desktop entry with a file, read its help panels and kept its settings"
