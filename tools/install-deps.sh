#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Korvex developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages that building, running and testing Korvex need.
# Sourced by run.sh and test.sh; does nothing when everything is present.
set -euo pipefail

korvex_packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6svg6 qt6-translations-l10n
  libqscintilla2-qt6-dev
  gettext gawk mawk perl python3 poppler-utils breeze-icon-theme desktop-file-utils
  # The batch export and job log tests run GNU parallel.
  parallel
  appstream
  # Common desktop fonts, among them a monospaced one that declares no fixed pitch: the tests
  # run with the fonts users have.
  fonts-noto-mono fonts-urw-base35
)

korvex_install_packages() {
  local missing=()
  for p in "${korvex_packages[@]}" "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# Configures quietly: CMake's warnings and errors show, and when configuring fails, all it
# reported before does too.
korvex_build() {
  local dir=$1; shift
  local log
  log=$(mktemp)
  if ! cmake -S "$(dirname "${BASH_SOURCE[0]}")/.." -B "$dir" -G Ninja "$@" >"$log"; then
    cat "$log" >&2
    rm -f "$log"
    echo "Configuring the build in $dir failed." >&2
    return 1
  fi
  rm -f "$log"
  cmake --build "$dir"
}
