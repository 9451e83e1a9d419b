#!/usr/bin/env bash
# Runs every test: installs what is missing, configures, builds and runs CTest.
#   scripts/test.sh                     the normal build, in build/
#   scripts/test.sh --sanitize=address  AddressSanitizer + UndefinedBehaviorSanitizer, in build-address/
#   scripts/test.sh --sanitize=thread   ThreadSanitizer, in build-thread/
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

sanitize=""
for arg in "$@"; do
  case "$arg" in
    --sanitize=address|--sanitize=thread) sanitize=${arg#--sanitize=} ;;
    *) echo "usage: scripts/test.sh [--sanitize=address|--sanitize=thread]" >&2; exit 2 ;;
  esac
done

quorb_install_packages
dir="$QUORB_ROOT/build${sanitize:+-$sanitize}"
quorb_build "$dir" all -DQUORB_SANITIZE="$sanitize"
cd "$dir"
ctest --output-on-failure -j "$(nproc)" --timeout 600
