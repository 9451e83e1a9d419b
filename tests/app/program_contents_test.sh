#!/usr/bin/env bash
# The viewer carries no test machinery: its link is given none of the libraries of the headless
# host, the test support and the storm, and none of their functions is defined in it.
# Each function mark is first found in a program that must have it, so that a mark that no
# longer names anything (a renamed function, an empty symbol table) fails instead of passing;
# likewise the link map must show the viewer's own libraries.
#   program_contents_test.sh VIEWER LINK_MAP SNAPSHOT STORM QT_HOST_TEST
set -euo pipefail
viewer=$1 map=$2 snapshot=$3 storm=$4 qt_test=$5
status=0
fail() { echo "FAIL: $*" >&2; status=1; }

# The libraries the link map loads.
loaded=$(awk '$1 == "LOAD" { n = split($2, part, "/"); print part[n] }' "$map")
for library in libquorb_app.a libquorb_host_qt.a; do
  grep -qx "$library" <<<"$loaded" || fail "the link map loads no $library: is it the viewer's?"
done
for library in libquorb_host_headless.a libquorb_app_test_support.a \
    libquorb_host_qt_test_support.a libquorb_storm.a libquorb_test_support.a; do
  grep -qx "$library" <<<"$loaded" && fail "the viewer's link is given $library"
done

# function mark|program that must define it
marks=(
  "HeadlessHost::|$snapshot"
  "HeadlessSession::|$storm"
  "CompareWindowWithPicture(|$storm"
  "RunStormChild(|$storm"
  "QtGrab(|$qt_test"
  "QtRequestSessionSave(|$qt_test"
)
defined() { nm -C --defined-only "$1" | grep -F -- "$2" || true; }
for entry in "${marks[@]}"; do
  mark=${entry%%|*} holder=${entry#*|}
  [ -n "$(defined "$holder" "$mark")" ] ||
    fail "$(basename "$holder") defines nothing named $mark: the mark is stale"
  found=$(defined "$viewer" "$mark")
  [ -z "$found" ] || fail "the viewer defines $mark:"$'\n'"$(head -3 <<<"$found")"
done

[ "$status" -eq 0 ] && echo "the viewer links none of the test libraries and defines none of ${#marks[@]} marks"
exit "$status"
