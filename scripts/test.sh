#!/usr/bin/env bash
# Runs every test: installs what is missing, configures, builds and runs CTest. Prints a line
# per stage, the full output of what fails, and CTest's summary.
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

echo "Testing"
cd "$dir"
# What the sanitizers report inside the system's libraries is not ours to mend.
case "$sanitize" in
  address) export LSAN_OPTIONS="suppressions=$QUORB_ROOT/tests/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}" ;;
  thread) export TSAN_OPTIONS="suppressions=$QUORB_ROOT/tests/tsan.supp${TSAN_OPTIONS:+:$TSAN_OPTIONS}" ;;
esac
# CTest's lines for tests that start or pass are dropped; failures with their output, skipped
# tests and the summary stay.
status=0
ctest --output-on-failure -j "$QUORB_JOBS" --timeout 600 |
  { grep --line-buffered -Ev '^Test project |^ +Start +[0-9]+: |^ *[0-9]+/[0-9]+ Test +#[0-9]+: .* +Passed +[0-9.]+ sec$' || true; } ||
  status=$?
exit "$status"
