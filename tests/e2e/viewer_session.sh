# Shared steps of the X server tests: an Xvfb of their own, the viewer under it with the Qt
# host's diagnostic log, real input through xdotool and screenshots through ImageMagick.
# Sourced by the test scripts, which set QUORB and SNAPSHOT first.

# Window titles such as "Освещение" are UTF-8: without a UTF-8 locale (a bare CI shell has none)
# xdotool cannot match them.
export LC_ALL=C.UTF-8

QUORB=$(realpath "$QUORB")
[ -n "${SNAPSHOT:-}" ] && SNAPSHOT=$(realpath "$SNAPSHOT")
work=$(mktemp -d "${TMPDIR:-/tmp}/quorb-e2e.XXXXXX")
xvfb_pid=""
viewer_pid=""
wm_pid=""

# Every step runs whatever the one before gave, so that no X server outlives its test.
cleanup() {
  set +e
  if [ -n "$viewer_pid" ]; then
    kill "$viewer_pid" 2>/dev/null
    wait "$viewer_pid" 2>/dev/null
  fi
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
  fi
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  [ -f "$work/log" ] && { echo "--- host log (last lines):" >&2; tail -n 20 "$work/log" >&2; }
  [ -f "$work/stderr" ] && { echo "--- viewer stderr:" >&2; cat "$work/stderr" >&2; }
  exit 1
}

# start_xvfb [WIDTHxHEIGHT]: an X server with a screen of that size (1280x1024), on a display
# number it picks itself, free whatever else runs.
start_xvfb() {
  Xvfb -displayfd 3 -screen 0 "${1:-1280x1024}x24" -nolisten tcp -noreset 3>"$work/display" >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.05
  done
  [ -s "$work/display" ] || fail "Xvfb did not start"
  export DISPLAY=":$(head -n 1 "$work/display")"
}

# A window manager on the X server, for the tests that maximise or resize the frame. openbox
# keeps its settings under HOME; the work folder stands in for it.
start_window_manager() {
  HOME=$work openbox --sm-disable >"$work/openbox.log" 2>&1 &
  wm_pid=$!
  wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
  wait_for 20 wm_running || fail "openbox did not start"
  wait_for_window_manager_ready
}

# openbox announces itself on the root window well before it handles its first event; a window
# mapped in between is never managed, so never shown. Until a probe window has been managed and
# shown, probes are mapped again (each one may fall into that gap itself).
wait_for_window_manager_ready() {
  local attempt probe_pid
  probe_shown() { xdotool search --onlyvisible --name '^quorb-wm-probe$' >/dev/null 2>&1; }
  for attempt in $(seq 20); do
    xmessage -title quorb-wm-probe -timeout 30 probe >/dev/null 2>&1 &
    probe_pid=$!
    if wait_for 3 probe_shown; then
      kill "$probe_pid" 2>/dev/null || true
      wait "$probe_pid" 2>/dev/null || true
      return 0
    fi
    kill "$probe_pid" 2>/dev/null || true
    wait "$probe_pid" 2>/dev/null || true
  done
  fail "openbox never showed a window"
}

# start_viewer [env assignments...]: runs the viewer in the work folder, where it keeps its
# configuration file.
start_viewer() {
  # A sanitizer's runtime has to come first among preloaded libraries.
  local runtime
  runtime=$(ldd "$QUORB" | awk '/lib(a|t)san\.so/ {print $3; exit}')
  if [ -n "$runtime" ]; then
    local i
    for i in $(seq $#); do
      [[ "${!i}" == LD_PRELOAD=* ]] && set -- "${@:1:i-1}" "LD_PRELOAD=$runtime:${!i#LD_PRELOAD=}" "${@:i+1}"
    done
  fi
  (cd "$work" && exec env -u QT_QPA_PLATFORM QUORB_QT_LOG="$work/log" "$@" "$QUORB" \
     >"$work/stdout" 2>"$work/stderr") &
  viewer_pid=$!
}

# wait_for SECONDS COMMAND...: until the command succeeds.
wait_for() {
  local seconds=$1; shift
  local deadline=$((SECONDS + seconds))
  until "$@"; do
    [ $SECONDS -ge $deadline ] && return 1
    sleep 0.05
  done
}

logged() { [ -f "$work/log" ] && grep -q -- "$1" "$work/log"; }

wait_for_render_window() {
  wait_for 60 logged ' paint Quorb window ' || fail "the render window never painted"
}

# start_session [env assignments...]: an X server, the viewer on it, its render window shown.
start_session() {
  start_xvfb
  start_viewer "$@"
  wait_for_render_window
}

# The render window's place on the screen, from its last paint: X Y WIDTH HEIGHT.
render_window() {
  grep ' paint Quorb window ' "$work/log" | tail -n 1 | awk '{print $5, $6, $7, $8}'
}

# screenshot FILE X Y WIDTH HEIGHT: that part of the screen.
screenshot() {
  import -window root -crop "${4}x${5}+${2}+${3}" +repage "$1"
}

# The number of pixels in which two pictures differ (ImageMagick prints it on stderr).
differing_pixels() {
  compare -metric AE "$1" "$2" null: 2>&1 || true
}

# The viewer's frame window: the first shown top-level window titled Quorb (its boxes, titled
# the same, come later; Qt's own hidden window is not shown).
frame_window() { xdotool search --onlyvisible --name '^Quorb$' | sort -n | head -n 1; }

# Keys go to the viewer's frame window.
press_key() {
  local frame
  frame=$(frame_window)
  [ -n "$frame" ] && xdotool windowfocus "$frame"
  xdotool key "$1"
}

# A key for the message box that just opened: once the host has given the box the focus.
answer_box() {
  local frame
  frame=$(frame_window)
  focus_left_frame() { [ "$(xdotool getwindowfocus 2>/dev/null)" != "$frame" ]; }
  wait_for 20 focus_left_frame || fail "the box never got the focus"
  xdotool key "$1"
}

# wait_for_exit SECONDS: waits for the viewer to end and keeps its exit code in exit_code
# (waited for in this shell, the viewer's parent, not in a command substitution).
wait_for_exit() {
  viewer_ended() { ! kill -0 "$viewer_pid" 2>/dev/null; }
  wait_for "$1" viewer_ended || fail "the viewer did not end"
  exit_code=0
  wait "$viewer_pid" || exit_code=$?
  viewer_pid=""
}

# The sizes of the icons a window carries in _NET_WM_ICON, one a line ("32x32"), smallest first.
icon_sizes() {
  xprop -len 100000000 -id "$1" _NET_WM_ICON | grep -o 'Icon ([0-9]* x [0-9]*)' |
    sed 's/Icon (\([0-9]*\) x \([0-9]*\))/\1x\2/' | sort -n
}

# A window's place on the screen: X Y WIDTH HEIGHT.
window_geometry() {
  xdotool getwindowgeometry --shell "$1" |
    awk -F= '/^X=/{x=$2} /^Y=/{y=$2} /^WIDTH=/{w=$2} /^HEIGHT=/{h=$2} END{print x, y, w, h}'
}

# The lighting dialog through the menu bar's mnemonics (View, Light, Brightness). On a loaded
# machine a key can come before its menu is up; the menus are then closed and the keys sent
# again. Prints the dialog's window id.
lighting_dialog_id() { xdotool search --onlyvisible --name '^Освещение$' | head -n 1; }
open_lighting_dialog() {
  local attempt frame
  frame=$(frame_window)
  for attempt in 1 2 3; do
    xdotool windowfocus "$frame" 2>/dev/null || true
    xdotool key alt+v
    sleep 0.5
    xdotool key l
    sleep 0.5
    xdotool key b
    if wait_for 10 lighting_dialog_id_shown; then
      lighting_dialog_id
      return 0
    fi
    xdotool key Escape
    sleep 0.3
    xdotool key Escape
    sleep 0.3
  done
  return 1
}
lighting_dialog_id_shown() { [ -n "$(lighting_dialog_id)" ]; }

# The text the host last showed in the control with that id ("text ID TEXT" lines of its log).
control_text() {
  grep " text $1 " "$work/log" | tail -n 1 | sed "s/^[0-9]* text $1 //"
}

# The box that bounds everything in the picture FILE that is not the background: X Y WIDTH
# HEIGHT (ImageMagick's trim box, which starts from the corners' colour).
clock_box() {
  local box
  box=$(convert "$1" -format '%@' info:)
  echo "$box" | sed 's/^\([0-9]*\)x\([0-9]*\)+\([0-9]*\)+\([0-9]*\)$/\3 \4 \1 \2/'
}

# Makes de_DE.UTF-8 loadable (the system's own, else one made with localedef into the work
# folder, which LOCPATH then names) and prints the environment assignments that choose it.
german_locale_environment() {
  if LC_ALL=de_DE.UTF-8 locale 2>&1 | grep -q 'Cannot set'; then
    mkdir -p "$work/locales"
    localedef -i de_DE -f UTF-8 "$work/locales/de_DE.UTF-8" >/dev/null 2>&1 ||
      [ -d "$work/locales/de_DE.UTF-8" ] || fail "localedef could not make de_DE.UTF-8"
    echo "LOCPATH=$work/locales"
  fi
  echo "LC_ALL=de_DE.UTF-8"
}

# F3, the question, Yes: the viewer must end with exit code 0.
quit_with_f3_and_yes() {
  press_key F3
  wait_for 20 logged 'box Are you sure you want to quit?' || fail "F3 did not ask the question"
  answer_box Return
  wait_for_exit 30
  [ "$exit_code" = 0 ] || fail "exit code $exit_code after Yes"
}
