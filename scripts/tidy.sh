#!/usr/bin/env bash
# Runs clang-tidy with the checks of .clang-tidy over every C++ source of the repository that
# build/ compiles (the program, the tests, the benchmarks), with build/'s compile commands;
# exits non-zero on any finding. Configures build/ when it has no compile commands yet.
#   scripts/tidy.sh            every source
#   scripts/tidy.sh FILE...    only these files
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

quorb_install_packages
dir="$QUORB_ROOT/build"
if [ ! -f "$dir/compile_commands.json" ]; then
  quorb_stage "Configuring in build" cmake -S "$QUORB_ROOT" -B "$dir" -DQUORB_WERROR="$QUORB_WERROR"
fi

if [ $# -gt 0 ]; then
  files=()
  for file in "$@"; do files+=("$(realpath "$file")"); done
  pattern="^($(IFS='|'; echo "${files[*]}"))\$"
else
  # The repository's own sources, none of a build folder.
  pattern="^$QUORB_ROOT/(?!build)"
fi

echo "Checking with clang-tidy"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
run-clang-tidy-14 -quiet -p "$dir" -j "$QUORB_JOBS" "$pattern" >"$log" 2>&1 || status=$?
# Only the findings: the counts of warnings in the system's headers that were left out are
# noise.
sed 's/\x1b\[[0-9;]*m//g' "$log" | grep -E '^/.*: (warning|error): ' | sort -u || true
if [ "$status" -ne 0 ]; then
  echo "Failed: clang-tidy found something (or could not run; its log follows)" >&2
  sed 's/\x1b\[[0-9;]*m//g' "$log" |
    grep -vE '^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$|^Suppressed [0-9]+ warnings|^Use -header-filter|^clang-tidy-14 ' |
    tail -n 40 >&2
fi
exit "$status"
