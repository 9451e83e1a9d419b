#!/usr/bin/env bash
# What the other scripts share: the Debian packages the build and the tests need, and quiet
# stages that print one line each and show their full output only when they fail.
# Sourced by the other scripts; runs apt-get as root or through sudo.
set -euo pipefail

QUORB_PACKAGES=(
  g++ cmake make pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libpng-dev zlib1g-dev
  qt6-base-dev qt6-qpa-plugins libxcb1-dev libxcb-shm0-dev fonts-dejavu-core
  xvfb xdotool x11-utils imagemagick faketime
  libsm-dev  # the session test's own session manager
  clang libclang-rt-dev
  clang-tidy  # scripts/tidy.sh
  # the install tests
  desktop-file-utils appstream groff-base inotify-tools shared-mime-info
  # the German locale of the number tests (made with localedef when missing), and a window
  # manager that maximises windows for the X server tests
  locales openbox wmctrl
)

QUORB_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# Build jobs: every processor unless QUORB_JOBS says otherwise (on a shared machine).
QUORB_JOBS=${QUORB_JOBS:-$(nproc)}

# quorb_stage TEXT COMMAND...: prints TEXT, runs COMMAND with its output held back, and shows
# that output only if COMMAND fails; returns COMMAND's status.
quorb_stage() {
  local text=$1
  shift
  echo "$text"
  local log status=0
  log=$(mktemp)
  "$@" >"$log" 2>&1 || status=$?
  if [ "$status" -ne 0 ]; then
    cat "$log" >&2
    echo "Failed ($status): $text" >&2
  fi
  rm -f "$log"
  return "$status"
}

quorb_install_packages() {
  local missing=()
  local pkg
  for pkg in "${QUORB_PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$pkg")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  quorb_stage "Installing packages: ${missing[*]}" \
    "${sudo[@]}" sh -c 'apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "$@"' \
    apt-get "${missing[@]}"
}

# Warnings as errors when QUORB_WERROR is ON (CI sets it); every configure says which, so that
# a build folder never keeps the choice of an earlier run.
QUORB_WERROR=${QUORB_WERROR:-OFF}

# quorb_build DIR TARGETS [cmake options...]: configures DIR, then builds TARGETS, one target
# or several separated by blanks ("quorb quorb-snapshot"; all: everything).
quorb_build() {
  local dir=$1 targets
  read -ra targets <<<"$2"
  shift 2
  local shown=${dir#"$QUORB_ROOT"/}
  quorb_stage "Configuring in $shown" cmake -S "$QUORB_ROOT" -B "$dir" -DQUORB_WERROR="$QUORB_WERROR" "$@"
  quorb_stage "Building ${targets[*]}" \
    cmake --build "$dir" -j "$QUORB_JOBS" --target "${targets[@]}"
}
