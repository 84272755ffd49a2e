#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Korvex developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the README's pictures from the real program: starts the built korvex under a private
# X server with a throw-away home and sample settings, drives it with xdotool to each state
# the README shows and writes docs/<page>-<language>.png, in English and German, and the
# pages after a failed run in a light and a dark palette (qt6ct's "darker" colour scheme with
# Fusion, as a desktop sets it) as docs/<light|dark>-<page>-en.png.
# Usage: tools/screenshots.sh [BUILD_DIR]        (default: build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
program=$build/korvex
docs=$root/docs

source "$root/tools/install-deps.sh"
korvex_install_packages xvfb xdotool imagemagick xclip perl python3 qt6ct
if [ ! -x "$program" ]; then
  echo "No program at $program: build it first (./run.sh or cmake --build)." >&2
  exit 1
fi
mkdir -p "$docs"

source "$root/tools/xdrive.sh"
work=$(mktemp -d)
# The pictures show the home's paths, so it has the same name on every run.
home=${TMPDIR:-/tmp}/korvex-pictures
trap 'xdrive_stop; rm -rf "$work" "$home"' EXIT
xdrive_start_x

# A fresh home of a user who has registered awk, Perl and Python and listed a few files, all
# dated alike, so that a run repeated without a change of the windows gives the same pictures.
# The script selected is the one numbered $1 (default 0) in the script list.
make_home() {
  local script_index=${1:-0}
  rm -rf "$home"
  mkdir -p "$home/.config" "$home/Documents/letters" "$home/scripts"
  cp "$root"/data/samples/* "$home/scripts/"
  cat >"$home/Documents/notes.txt" <<'EOF'
The quick brown fox jumps over the lazy dog.
The dog sleeps; the fox runs on.
A fox, a dog and a cat share the yard, and the cat watches the fox.
EOF
  printf 'item,price\npaper,4.50\nink,12.00\npens,3.20\n' >"$home/Documents/prices.csv"
  printf 'Smith;Anna;03.02.2026;120.50\n' >"$home/Documents/letters/payments.txt"
  printf 'gone before the run\n' >"$home/Documents/old.txt"
  printf 'item,price\nbolts,0.40\nnuts,0.25\nwashers,0.10\nscrews,0.60\n' >"$home/Documents/stock.csv"
  # Fails at its last line, which divides by zero.
  cat >"$home/scripts/mean.awk" <<'EOF'
# Mean price of the items of a CSV file.
BEGIN { FS = "," }
NR > 1 {
    sum += $2
    if (length($1) > longest) longest = length($1)
    n++
}
END {
    printf "Items: %d  Sum: %.2f  Longest name: %d\n", n, sum, longest
    print "Mean:", sum / (n - NR + 1)
}
EOF
  find "$home" -exec touch -h -d "2026-03-14 09:30" {} +
  cat >"$home/.config/korvex.ini" <<EOF
[Config]
AppCount=3
Left=0
Top=0
Width=760
Height=560
BufferSize=16384
DocRoot=$home/Documents
Editor=$(command -v editor || command -v cat)
TabWidth=4
[App00]
Name=AWK
Path=/usr/bin/gawk
FileFilter=awk
DefaultExt=awk
CommandLine=-f %scriptfile% %inputfile%
ScriptPath=$home/scripts
[App01]
Name=Perl
Path=/usr/bin/perl
FileFilter=pl,pm
DefaultExt=pl
CommandLine=%scriptfile% %inputfile%
ScriptPath=$home/scripts
[App02]
Name=Python
Path=/usr/bin/python3
FileFilter=py
DefaultExt=py
CommandLine=%scriptfile% %inputfile%
ScriptPath=$home/scripts
[Scripts]
Count=4
Index=$script_index
File000=$home/scripts/word-count.awk
File001=$home/scripts/iso-dates.pl
File002=$home/scripts/csv-table.py
File003=$home/scripts/mean.awk
[Files]
Count=2
File001=$home/Documents/prices.csv
File002=$home/Documents/letters/payments.txt
EOF
}

shoot() {
  sleep 0.5
  import -window "$1" -strip -define png:exclude-chunk=date,time "$docs/$2"
  echo "wrote docs/$2"
}

picture_set() {
  local lang=$1 done_text=$2
  make_home
  xdrive_start "$home" "$program" "-lang:$lang"

  # Execute page: a file added through the file dialog is selected; Apply (F9) runs the script.
  xdrive_add_file "$home/Documents/notes.txt"
  xdrive_keys F9
  xdrive_wait_for_output "$done_text"
  shoot "$xdrive_window" "execute-$lang.png"

  # Apply to all (Shift+F9): a row per listed file in the results table; a file deleted since
  # it was listed is a row that says so. The pane shows the last run's output.
  xdrive_add_file "$home/Documents/old.txt"
  rm "$home/Documents/old.txt"
  xdrive_keys shift+F9
  sleep 2
  shoot "$xdrive_window" "applyall-$lang.png"

  # Settings page (Ctrl+S); OK (Enter) goes back.
  xdrive_keys ctrl+s
  shoot "$xdrive_window" "settings-$lang.png"
  xdrive_keys Return

  # Editor page with the selected script (Ctrl+E).
  sleep 0.3
  xdrive_keys ctrl+e
  shoot "$xdrive_window" "editor-$lang.png"
  xdrive_quit
}

# The execute page after mean.awk failed, and the editor at the line the error names (F8), in
# a light palette and in qt6ct's dark "darker" scheme.
error_set() {
  local palette=$1
  make_home 3
  if [ "$palette" = dark ]; then
    mkdir -p "$home/.config/qt6ct"
    cat >"$home/.config/qt6ct/qt6ct.conf" <<EOF
[Appearance]
color_scheme_path=/usr/share/qt6ct/colors/darker.conf
custom_palette=true
style=Fusion
[Fonts]
fixed="Monospace,9,-1,5,400,0,0,0,0,0,0,0,0,0,0,1"
general="Sans Serif,9,-1,5,400,0,0,0,0,0,0,0,0,0,0,1"
EOF
    xdrive_start "$home" env QT_QPA_PLATFORMTHEME=qt6ct "$program" -lang:en
  else
    xdrive_start "$home" "$program" -lang:en
  fi
  xdrive_add_file "$home/Documents/stock.csv"
  xdrive_keys F9
  xdrive_wait_for_output "Error processing script"
  shoot "$xdrive_window" "$palette-execute-en.png"
  xdrive_keys F8
  shoot "$xdrive_window" "$palette-editor-en.png"
  xdrive_quit
}

picture_set en "Script was successfully processed!"
picture_set de "Das Skript wurde erfolgreich ausgeführt!"
error_set light
error_set dark
