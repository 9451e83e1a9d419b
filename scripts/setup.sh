#!/usr/bin/env bash
# Installs the Debian packages the build needs, when any is missing.
# Sourced by the other scripts; runs apt-get as root or through sudo.
set -euo pipefail

QUORB_PACKAGES=(
  g++ cmake make pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libpng-dev zlib1g-dev
  qt6-base-dev qt6-qpa-plugins libxcb1-dev fonts-dejavu-core
  xvfb xdotool x11-utils imagemagick faketime
  clang libclang-rt-dev
)

quorb_install_packages() {
  local missing=()
  local pkg
  for pkg in "${QUORB_PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$pkg")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing missing packages: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  "${sudo[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
}

# quorb_build DIR TARGET [cmake options...]: configures DIR and builds TARGET (all: everything).
quorb_build() {
  local dir=$1 target=$2; shift 2
  cmake -S "$QUORB_ROOT" -B "$dir" "$@"
  cmake --build "$dir" --target "$target" -j "$(nproc)"
}

QUORB_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
