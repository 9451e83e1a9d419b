#!/usr/bin/env bash
# Fuzzes one reader of outside-shaped bytes with libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer, in the clang build folder build-fuzz/.
#   scripts/fuzz.sh                  lists the targets
#   scripts/fuzz.sh TARGET SECONDS   builds what is missing and runs TARGET for that long,
#                                    from its seeds in fuzz/corpus/TARGET; exits non-zero on
#                                    any finding, whose input is kept in build-fuzz/findings/;
#                                    libFuzzer's output goes to build-fuzz/logs/TARGET.log
# Inputs found along the way go to build-fuzz/corpus/TARGET, never to the seeds. Extra
# arguments after SECONDS go to libFuzzer (for example -jobs=2 or -runs=N).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

targets=(voxel_image vox_file config_file help_file snapshot_options)

if [ $# -eq 0 ]; then
  printf '%s\n' "${targets[@]}"
  exit 0
fi
if [ $# -lt 2 ] || ! [[ " ${targets[*]} " == *" $1 "* ]] || ! [[ $2 =~ ^[0-9]+$ ]]; then
  echo "usage: scripts/fuzz.sh [TARGET SECONDS [libFuzzer options...]]; targets: ${targets[*]}" >&2
  exit 2
fi
target=$1 seconds=$2
shift 2

quorb_install_packages
dir="$QUORB_ROOT/build-fuzz"
quorb_build "$dir" "fuzz_$target" -DCMAKE_CXX_COMPILER=clang++ -DQUORB_SANITIZE=address -DQUORB_FUZZ=ON \
  -DQUORB_TESTS=OFF -DQUORB_BENCHMARKS=OFF >/dev/null

corpus="$dir/corpus/$target"
findings="$dir/findings/$target"
log="$dir/logs/$target.log"
mkdir -p "$corpus" "$findings" "$dir/logs"
# Each run starts in a folder of its own: libFuzzer may leave files in the current directory.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
(cd "$work" && "$dir/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
  -artifact_prefix="$findings/" -dict="$QUORB_ROOT/fuzz/$target.dict" "$@" \
  "$corpus" "$QUORB_ROOT/fuzz/corpus/$target") >"$log" 2>&1 || status=$?

# One line per run: executions, time, and libFuzzer's final coverage figures.
runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
took=$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$log" | tail -n 1)
coverage=$(grep -o 'cov: [0-9]* ft: [0-9]*' "$log" | tail -n 1 || true)
if [ "$status" -ne 0 ]; then
  tail -n 60 "$log" >&2
  echo "fuzz $target: FINDING after ${runs:-?} runs (exit $status); input in $findings, log in $log" >&2
  exit "$status"
fi
echo "fuzz $target: ${runs:-?} runs in ${took:-?} s, ${coverage:-no coverage figures}, no finding (log in $log)"
