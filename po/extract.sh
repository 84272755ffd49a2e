#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Korvex developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Extracts the translatable texts of Korvex into <output dir>/<domain>.pot, one template for
# each catalog domain, from the sources and from the form headers (ui_*.h) that uic generated
# in the build folder.
#
#   po/extract.sh <source dir> <build dir> <output dir>
#
# Domains: gettext("...") -> default; dgettext("<domain>", "...") -> <domain>; forms -> the
# domain their window passes to TranslateComponent. Resource strings are found in every domain
# of the look-up list; they are kept with the layer that declares them: the platform layer
# (INI file, message boxes) in vclrtl, the lower layers (text/, i18n/, platform/, core/) in units, the
# program's own in default.
set -euo pipefail

src=$(cd "$1" && pwd)
build=$(cd "$2" && pwd)
mkdir -p "$3"
out=$(cd "$3" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

domains=(default dialogs vclrtl units)
xgettext_opts=(--from-code=UTF-8 --language=C++ --no-wrap --force-po -k
               --add-comments=TRANSLATORS: --package-name=Korvex)

# xgettext writes nothing usable for an empty list; give it /dev/null instead. Our sources
# are UTF-8, so the templates say so and the gettext tools can read them back.
extract() {
    local output=$1; shift
    local keyword=$1; shift
    [ $# -gt 0 ] || set -- /dev/null
    xgettext "${xgettext_opts[@]}" --keyword="$keyword" -o - "$@" |
        sed 's/charset=CHARSET/charset=UTF-8/' >"$output"
}

cd "$src"
mapfile -t code < <(find src -name '*.cpp' -o -name '*.h' | LC_ALL=C sort)
lower='^src/(text|i18n|platform|core)/'
vclrtl='^src/(platform/IniFile\.|widgets/)'
mapfile -t platform < <(printf '%s\n' "${code[@]}" | grep -E "$vclrtl" || true)
mapfile -t units < <(printf '%s\n' "${code[@]}" | grep -E "$lower" | grep -vE "$vclrtl" || true)
mapfile -t own < <(printf '%s\n' "${code[@]}" | grep -vE "$lower" | grep -vE "$vclrtl" || true)

extract "$tmp/default-gettext.pot" gettext "${code[@]}"
extract "$tmp/vclrtl-resource.pot" ResourceString "${platform[@]}"
extract "$tmp/units-resource.pot" ResourceString "${units[@]}"
extract "$tmp/default-resource.pot" ResourceString "${own[@]}"

# dgettext's domain becomes a context first, then each domain keeps its own entries.
extract "$tmp/contexts.pot" dgettext:1c,2 "${code[@]}"
for d in "${domains[@]}"; do
    msggrep --no-wrap --force-po -J -e "^$d\$" "$tmp/contexts.pot" |
        sed '/^msgctxt /d' >"$tmp/$d-dgettext.pot"
done

# Forms: a window whose source passes "dialogs" to TranslateComponent is in that domain.
declare -A forms=()
for d in "${domains[@]}"; do forms[$d]=""; done
while IFS= read -r header; do
    form=$(basename "$header" .h)
    form=${form#ui_}
    # A header left in the build folder by a form that is gone holds no text of the program.
    [ -n "$(find src -name "$form.ui" | head -n 1)" ] || continue
    source=$(find src -name "$form.cpp" | head -n 1)
    domain=default
    if [ -n "$source" ] && grep -Eq 'TranslateComponent\([^;]*"dialogs"' "$source"; then
        domain=dialogs
    fi
    forms[$domain]+="$header"$'\n'
done < <(find "$build" -path '*_autogen/include*' -name 'ui_*.h' | LC_ALL=C sort |
         awk -F/ '!seen[$NF]++')
for d in "${domains[@]}"; do
    mapfile -t list < <(printf '%s' "${forms[$d]}")
    # References to the generated headers name only the file, not the build folder.
    names=()
    for h in "${list[@]}"; do
        names+=("$(basename "$h")")
        cp "$h" "$tmp/"
    done
    (cd "$tmp" && extract "$tmp/$d-forms.pot" translate:2 "${names[@]}")
done

for d in "${domains[@]}"; do
    parts=()
    for p in "$tmp/$d"-*.pot; do parts+=("$p"); done
    msgcat --no-wrap --use-first --force-po -o "$out/$d.pot" "${parts[@]}"
done
