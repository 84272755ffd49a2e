#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Korvex developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds Korvex and its tests in build/ and runs every test through CTest, except the long
# ones (ctest -L long).
#   ./test.sh --sanitize   the same in build-asan/ with AddressSanitizer (leaks included) and
#                          UndefinedBehaviorSanitizer; any report fails its test.
set -euo pipefail
cd "$(dirname "$0")"
root=$(pwd)
source tools/install-deps.sh
korvex_install_packages
if [ "${1:-}" = --sanitize ]; then
  korvex_build build-asan -DKORVEX_SANITIZE=ON
  cd build-asan
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1
  export LSAN_OPTIONS=suppressions=$root/tools/lsan.supp:print_suppressions=0
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
else
  korvex_build build
  # Benches stay out of the default build; built here, none of them can rot unseen.
  cmake --build build --target korvex_benches
  cd build
fi
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -LE long -j "$(nproc)"
