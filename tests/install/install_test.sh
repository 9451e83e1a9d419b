#!/usr/bin/env bash
# install_test.sh PREFIX SOURCE_DIR WITH_VIEWER: checks each file that `cmake --install`
# put into PREFIX, as a packager and a desktop would look at it. WITH_VIEWER is 1 when the
# build has the viewer (and so the desktop files), 0 when it has only the snapshot program.
set -euo pipefail
prefix=$1 source=$2 with_viewer=$3
id=org.quorb.Quorb
icon_sizes=(32 64 128 256)

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# Exactly these files, and nothing else.
expected=(bin/quorb-snapshot share/quorb/MARLOX.HLP share/man/man1/quorb-snapshot.1)
if [ "$with_viewer" = 1 ]; then
  expected+=(bin/quorb share/man/man1/quorb.1 libexec/quorb/quorb-launch
    share/applications/$id.desktop share/metainfo/$id.metainfo.xml)
  for size in "${icon_sizes[@]}"; do
    expected+=("share/icons/hicolor/${size}x${size}/apps/$id.png")
  done
fi
diff <(printf '%s\n' "${expected[@]}" | sort) <(cd "$prefix" && find . ! -type d | sed 's|^\./||' | sort) ||
  fail "the installed files differ from the expected ones (< expected, > installed)"

# The programs run from the prefix.
for program in "${expected[@]}"; do
  case $program in bin/* | libexec/*) [ -x "$prefix/$program" ] || fail "$program is not executable" ;; esac
done
[ "$("$prefix/bin/quorb-snapshot" --version)" = "quorb-snapshot 1.00.3" ] ||
  fail "the installed quorb-snapshot --version"
(cd "$scratch" && "$prefix/bin/quorb-snapshot" --size 64x48 --time 10:08:30 --out clock.png >/dev/null) ||
  fail "the installed quorb-snapshot cannot render"
[ "$(identify -format '%m %wx%h' "$scratch/clock.png" 2>&1)" = "PNG 64x48" ] ||
  fail "the installed quorb-snapshot wrote no 64x48 PNG"

cmp -s "$source/resources/MARLOX.HLP" "$prefix/share/quorb/MARLOX.HLP" ||
  fail "share/quorb/MARLOX.HLP is not the help library"

# Manual pages: groff finds nothing to warn about, and each names its program.
for page in "$prefix"/share/man/man1/*.1; do
  warnings=$(LC_ALL=C.UTF-8 groff -man -ww -z -Tutf8 "$page" 2>&1)
  [ -z "$warnings" ] || fail "$(basename "$page"): $warnings"
  name=$(basename "$page" .1)
  text=$(LC_ALL=C.UTF-8 groff -man -Tutf8 -P-c "$page" 2>&1)
  grep -Eq "^ *$name +- " <<<"$text" || fail "$(basename "$page") has no NAME line for $name"
done

if [ "$with_viewer" = 1 ]; then
  entry=$prefix/share/applications/$id.desktop
  output=$(desktop-file-validate "$entry" 2>&1) && [ -z "$output" ] ||
    fail "desktop-file-validate $id.desktop: $output"
  launcher=$prefix/libexec/quorb/quorb-launch
  grep -qx "Exec=\"$launcher\"" "$entry" || fail "$id.desktop does not run $launcher"
  grep -qx "TryExec=$launcher" "$entry" || fail "$id.desktop does not try $launcher"
  grep -qx "Icon=$id" "$entry" || fail "$id.desktop does not show the icon $id"

  metainfo=$prefix/share/metainfo/$id.metainfo.xml
  output=$(appstreamcli validate --no-net "$metainfo" 2>&1) ||
    fail "appstreamcli validate --no-net $id.metainfo.xml: $output"
  grep -q "<id>$id</id>" "$metainfo" || fail "the metadata's id is not $id"
  grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
    fail "the metadata does not launch $id.desktop"

  for size in "${icon_sizes[@]}"; do
    icon=$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png
    [ "$(identify -format '%m %wx%h %A' "$icon" 2>&1)" = "PNG ${size}x${size} True" ] ||
      fail "the ${size}x${size} icon is no ${size}x${size} PNG with an alpha channel"
  done

  # The launcher makes the per-user configuration folder and starts the viewer in it; with no
  # display the viewer ends at once with exit code 3 and one line.
  run_launcher() {
    (cd "$scratch" && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME="$scratch/home" "$@" \
      "$launcher" >"$scratch/out" 2>"$scratch/err") && status=0 || status=$?
    [ "$status" = 3 ] || fail "the launcher without a display: exit code $status, not 3"
    [ "$(wc -l <"$scratch/err")" = 1 ] || fail "the launcher without a display said: $(cat "$scratch/err")"
  }
  check_folder() {
    [ -d "$1" ] || { fail "$2: $1 was not made"; return; }
    [ "$(stat -c %a "$1")" = 700 ] || fail "$2: $1 has mode $(stat -c %a "$1"), not 700"
  }
  mkdir "$scratch/home"
  run_launcher env -u XDG_CONFIG_HOME
  check_folder "$scratch/home/.config/quorb" "XDG_CONFIG_HOME unset"
  rm -rf "$scratch/home/.config"
  run_launcher env XDG_CONFIG_HOME=relative/config
  check_folder "$scratch/home/.config/quorb" "XDG_CONFIG_HOME relative"
  [ ! -e "$scratch/relative" ] || fail "the launcher used a relative XDG_CONFIG_HOME"
  run_launcher env XDG_CONFIG_HOME="$scratch/config home"
  check_folder "$scratch/config home/quorb" "XDG_CONFIG_HOME with a blank"
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures failed checks of the install in $prefix"
  exit 1
fi
echo "every installed file checked in $prefix"
