#!/usr/bin/env bash
# Builds Quorb and starts the viewer in the current directory, where it keeps its settings file
# (quorb.CFG); arguments go to the viewer. When no display can be opened the viewer says so in
# one line and ends with exit code 3; then the clock as it looks now goes into ./quorb.png
# instead, so that a machine without a screen still shows the result.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
quorb_install_packages
quorb_build "$QUORB_ROOT/build" "quorb quorb-snapshot"

echo "Starting the viewer"
status=0
"$QUORB_ROOT/build/app/quorb" "$@" || status=$?
[ "$status" -eq 3 ] || exit "$status"
"$QUORB_ROOT/build/app/quorb-snapshot" --out "$PWD/quorb.png"
