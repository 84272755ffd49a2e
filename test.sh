#!/usr/bin/env bash
# Builds Korvex and its tests in build/ and runs every test through CTest.
set -euo pipefail
cd "$(dirname "$0")"
source tools/install-deps.sh
korvex_install_packages
korvex_build build
cd build
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$(nproc)"
