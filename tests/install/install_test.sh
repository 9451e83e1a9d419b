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
expected=(bin/quorb-snapshot share/quorb/MARLOX.HLP share/man/man1/quorb-snapshot.1
  share/mime/packages/$id.xml share/thumbnailers/$id.thumbnailer)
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

# A .vox file of one model, a 4 x 4 x 4 cube in two colours of the default palette.
source "$source/tests/write_vox.sh"
write_box_vox "$scratch/cube.vox" 4 4 4

# The MIME database made from the package knows .vox files by their name and their magic.
cp -r "$prefix/share/mime" "$scratch/mime"
update-mime-database "$scratch/mime" || fail "update-mime-database refused the package"
grep -qx "model/x-vox" "$scratch/mime/types" || fail "the MIME database has no model/x-vox"
grep -q "^50:model/x-vox:\*\.vox$" "$scratch/mime/globs2" || fail "the MIME database does not glob *.vox"
grep -aq "VOX " "$scratch/mime/magic" || fail "the MIME database has no \"VOX \" magic"

# The thumbnailer as a file manager runs it: its Exec line with %i, %o and %s put in.
thumbnailer=$prefix/share/thumbnailers/$id.thumbnailer
grep -qx "MimeType=model/x-vox;" "$thumbnailer" || fail "the thumbnailer is not for model/x-vox"
exec_line=$(sed -n 's/^Exec=//p' "$thumbnailer")
command=${exec_line//%i/$scratch/cube.vox}
command=${command//%o/$scratch/thumb.png}
command=${command//%s/128}
(cd "$scratch" && eval "$command" >/dev/null) || fail "the thumbnailer's command failed: $command"
[ "$(identify -format '%m %wx%h %A' "$scratch/thumb.png" 2>&1)" = "PNG 128x128 True" ] ||
  fail "the thumbnail is no 128x128 PNG with an alpha channel"
corner=$(convert "$scratch/thumb.png" -format '%[pixel:p{0,0}]' info: 2>&1)
centre=$(convert "$scratch/thumb.png" -format '%[fx:p{64,64}.a]' info: 2>&1)
[ "$(convert "$scratch/thumb.png" -format '%[fx:p{0,0}.a]' info: 2>&1)" = 0 ] ||
  fail "the thumbnail's corner is not transparent: $corner"
[ "$centre" = 1 ] || fail "the thumbnail's middle shows no voxel (alpha $centre)"
# A file that is no model gives no thumbnail and exit code 2.
printf 'not a model' >"$scratch/bad.vox"
command=${exec_line//%i/$scratch/bad.vox}
command=${command//%o/$scratch/bad.png}
command=${command//%s/128}
(cd "$scratch" && eval "$command" >/dev/null 2>"$scratch/err") && status=0 || status=$?
[ "$status" = 2 ] || fail "the thumbnailer on a bad file: exit code $status, not 2"
[ ! -e "$scratch/bad.png" ] || fail "the thumbnailer wrote a picture of a bad file"
grep -q "bad.vox" "$scratch/err" || fail "the thumbnailer's message does not name the file: $(cat "$scratch/err")"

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
  grep -qx "Exec=\"$launcher\" %f" "$entry" || fail "$id.desktop does not run $launcher with the file"
  grep -qx "MimeType=model/x-vox;" "$entry" || fail "$id.desktop does not open model/x-vox"
  grep -qx "TryExec=$launcher" "$entry" || fail "$id.desktop does not try $launcher"
  grep -qx "Icon=$id" "$entry" || fail "$id.desktop does not show the icon $id"

  metainfo=$prefix/share/metainfo/$id.metainfo.xml
  output=$(appstreamcli validate --no-net "$metainfo" 2>&1) ||
    fail "appstreamcli validate --no-net $id.metainfo.xml: $output"
  grep -q "<id>$id</id>" "$metainfo" || fail "the metadata's id is not $id"
  grep -q "<mediatype>model/x-vox</mediatype>" "$metainfo" || fail "the metadata does not provide model/x-vox"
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
