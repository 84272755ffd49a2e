#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Korvex developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds Korvex in build/ and starts it; arguments are passed on to the program.
set -euo pipefail
cd "$(dirname "$0")"
source tools/install-deps.sh
korvex_install_packages
korvex_build build
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found. Korvex is a desktop program; without a desktop, start it as:"
  echo "  xvfb-run -a ./run.sh $*"
  exit 1
fi
exec build/korvex "$@"
