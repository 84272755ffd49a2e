#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Korvex developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when a file includes a header of a layer above its own: folders below src/ are layers,
# and each may include only its own folder and those listed before it.
#
#   tools/check-layers.sh <src dir>
set -euo pipefail
cd "$1"
layers=(i18n text platform core exec theme output widgets dialogs mainwin app)
# output and widgets share a level: neither may include the other.
declare -A rank=([i18n]=0 [text]=1 [platform]=2 [core]=3 [exec]=4 [theme]=5 [output]=6
                 [widgets]=6 [dialogs]=7 [mainwin]=8 [app]=9)
status=0
for dir in "${layers[@]}"; do
    [ -d "$dir" ] || continue
    while IFS= read -r line; do
        file=${line%%:*}
        target=$(sed -E 's/.*#include "([^/"]+)\/.*/\1/' <<<"$line")
        [ -n "${rank[$target]+x}" ] || continue
        if [ "$target" != "$dir" ] && [ "${rank[$target]}" -ge "${rank[$dir]}" ]; then
            echo "$file includes from $target/, which is not below $dir/"
            status=1
        fi
    done < <(grep -rHE '^[[:space:]]*#[[:space:]]*include "[^/"]+/' "$dir" || true)
done
exit $status
