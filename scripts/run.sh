#!/usr/bin/env bash
# Builds Quorb and renders the clock as it looks now into quorb.png in the current directory.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
quorb_install_packages
quorb_build "$QUORB_ROOT/build" quorb-snapshot
"$QUORB_ROOT/build/app/quorb-snapshot" "$@"
