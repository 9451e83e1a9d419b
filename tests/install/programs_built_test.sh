#!/usr/bin/env bash
# programs_built_test.sh BUILD ICON_DIR: puts the build folder in the state that
# scripts/run.sh leaves on a fresh machine, where only the two programs were built: the
# exported icons are taken away, then just the programs are built. The install that follows
# must find everything it installs.
set -euo pipefail
build=$1 icons=$2
rm -f "$icons"/icon-*.png
cmake --build "$build" --target quorb quorb-snapshot >/dev/null
missing=0
for size in 32 64 128 256; do
  [ -s "$icons/icon-$size.png" ] || { echo "FAIL: building the programs left out icon-$size.png"; missing=1; }
done
exit "$missing"
