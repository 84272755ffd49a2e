#!/usr/bin/env bash
# Makes the README's pictures from the real program: starts the built korvex under a private
# X server with a throw-away home and sample settings, drives it with xdotool to each state
# the README shows and writes docs/<page>-<language>.png, in English and German.
# Usage: tools/screenshots.sh [BUILD_DIR]        (default: build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
program=$build/korvex
docs=$root/docs

source "$root/tools/install-deps.sh"
korvex_install_packages xvfb xdotool imagemagick xclip
[ -x "$program" ] || { echo "No program at $program: build it first (./run.sh or cmake --build)." >&2; exit 1; }
mkdir -p "$docs"

work=$(mktemp -d)
xserver=
korvex=
finish() {
  [ -n "$korvex" ] && kill "$korvex" 2>/dev/null && wait "$korvex" 2>/dev/null
  [ -n "$xserver" ] && kill "$xserver" 2>/dev/null && wait "$xserver" 2>/dev/null
  rm -rf "$work"
}
trap finish EXIT

# A private X server on a free display; -displayfd tells which one it took.
Xvfb -displayfd 3 -screen 0 1280x900x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xserver=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=:$(cat "$work/display")

# The home of a user who has registered awk, Perl and Python and listed a few files.
make_home() {
  local home=$1
  mkdir -p "$home/.config" "$home/run" "$home/Documents/letters" "$home/scripts"
  chmod 700 "$home/run"
  cp "$root"/data/samples/* "$home/scripts/"
  cat >"$home/Documents/notes.txt" <<'EOF'
The quick brown fox jumps over the lazy dog.
The dog sleeps; the fox runs on.
A fox, a dog and a cat share the yard, and the cat watches the fox.
EOF
  printf 'item,price\npaper,4.50\nink,12.00\npens,3.20\n' >"$home/Documents/prices.csv"
  printf 'Smith;Anna;03.02.2026;120.50\n' >"$home/Documents/letters/payments.txt"
  cat >"$home/.config/korvex.ini" <<EOF
[Config]
AppCount=3
Left=0
Top=0
Width=760
Height=560
BufferSize=16384
DocRoot=$home/Documents
Editor=/usr/bin/editor
TabWidth=4
[App00]
Name=AWK
Path=$(command -v gawk)
FileFilter=awk
DefaultExt=awk
CommandLine=-f %scriptfile% %inputfile%
ScriptPath=$home/scripts
[App01]
Name=Perl
Path=$(command -v perl)
FileFilter=pl,pm
DefaultExt=pl
CommandLine=%scriptfile% %inputfile%
ScriptPath=$home/scripts
[App02]
Name=Python
Path=$(command -v python3)
FileFilter=py
DefaultExt=py
CommandLine=%scriptfile% %inputfile%
ScriptPath=$home/scripts
[Scripts]
Count=3
Index=0
File000=$home/scripts/word-count.awk
File001=$home/scripts/iso-dates.pl
File002=$home/scripts/csv-table.py
[Files]
Count=2
File001=$home/Documents/prices.csv
File002=$home/Documents/letters/payments.txt
EOF
}

# Sends keys to whichever window of the program has the input focus.
keys() { xdotool key --delay 60 "$@"; }

# Waits until the output pane, copied with Ctrl+C, holds the given text.
wait_for_output() {
  for _ in $(seq 100); do
    keys ctrl+c
    xclip -o -selection clipboard 2>/dev/null | grep -qF "$1" && return 0
    sleep 0.1
  done
  echo "The output never showed \"$1\"." >&2
  return 1
}

shoot() {
  sleep 0.5
  import -window "$1" -strip -define png:exclude-chunk=date,time "$docs/$2"
  echo "wrote docs/$2"
}

picture_set() {
  local lang=$1 done_text=$2
  local home=$work/home-$lang
  make_home "$home"
  HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share \
    XDG_RUNTIME_DIR=$home/run LANG=C.UTF-8 LANGUAGE= "$program" "-lang:$lang" &
  korvex=$!
  local window
  window=$(xdotool search --sync --onlyvisible --pid "$korvex" --name '^Korvex' | head -1)
  xdotool windowfocus --sync "$window"

  # Execute page: add a file through the file dialog (F3), which selects it, then Apply (F9).
  local before
  before=$(xdotool search --onlyvisible --pid "$korvex" '' | wc -l)
  keys F3
  for _ in $(seq 100); do
    [ "$(xdotool search --onlyvisible --pid "$korvex" '' | wc -l)" -gt "$before" ] && break
    sleep 0.1
  done
  sleep 0.5
  xdotool type --delay 20 "$home/Documents/notes.txt"
  keys Return
  xdotool windowfocus --sync "$window"
  keys F9
  wait_for_output "$done_text"
  shoot "$window" "execute-$lang.png"

  # Editor page with the selected script (Ctrl+E); Escape leaves it unchanged.
  keys ctrl+e
  shoot "$window" "editor-$lang.png"
  keys Escape

  # Settings page (Ctrl+S).
  sleep 0.3
  keys ctrl+s
  shoot "$window" "settings-$lang.png"

  kill "$korvex"
  wait "$korvex" || true
  korvex=
}

picture_set en "Script was successfully processed!"
picture_set de "Das Skript wurde erfolgreich ausgeführt!"
