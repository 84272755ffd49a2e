# SPDX-FileCopyrightText: 2026 Korvex developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Drives korvex under a private X server; sourced by tools/screenshots.sh and
# tools/check-package.sh. Needs xvfb, xdotool and xclip; the caller sets $work (a temporary
# folder it removes) and calls xdrive_stop on exit.
xdrive_server=
xdrive_program=

# Starts a private X server on a free display (-displayfd tells which) and exports DISPLAY.
xdrive_start_x() {
  Xvfb -displayfd 3 -screen 0 1280x900x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
  xdrive_server=$!
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  export DISPLAY=:$(cat "$work/display")
}

# Starts PROGRAM ARGS... with HOME and the XDG folders in the throw-away home $1, waits for its
# main window and gives it the focus; the window is in $xdrive_window.
xdrive_start() {
  local home=$1; shift
  mkdir -p "$home/.config" "$home/run"
  chmod 700 "$home/run"
  HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share \
    XDG_RUNTIME_DIR=$home/run LANG=C.UTF-8 LANGUAGE= "$@" &
  xdrive_program=$!
  xdrive_window=$(xdotool search --sync --onlyvisible --pid "$xdrive_program" --name '^Korvex' |
    head -1)
  xdotool windowfocus --sync "$xdrive_window"
}

# Ends the program as the desktop does: it saves its settings and closes.
xdrive_quit() {
  if [ -n "$xdrive_program" ]; then
    kill "$xdrive_program" 2>/dev/null && wait "$xdrive_program" 2>/dev/null
    xdrive_program=
  fi
  return 0
}

# Ends the program and the X server.
xdrive_stop() {
  xdrive_quit
  if [ -n "$xdrive_server" ]; then
    kill "$xdrive_server" 2>/dev/null && wait "$xdrive_server" 2>/dev/null
    xdrive_server=
  fi
  return 0
}

# Sends keys to whichever window of the program has the input focus.
xdrive_keys() { xdotool key --delay 60 "$@"; }

# Adds FILE to the execute page's file list through its file dialog (F3), which selects it.
xdrive_add_file() {
  local before
  before=$(xdotool search --onlyvisible --pid "$xdrive_program" --name '' | wc -l)
  xdrive_keys F3
  for _ in $(seq 100); do
    [ "$(xdotool search --onlyvisible --pid "$xdrive_program" --name '' | wc -l)" -gt "$before" ] &&
      break
    sleep 0.1
  done
  sleep 0.5
  xdotool type --delay 20 "$1"
  xdrive_keys Return
  xdotool windowfocus --sync "$xdrive_window"
}

# Waits until the output pane, copied with Ctrl+C, holds TEXT; the copy is in $work/output.
xdrive_wait_for_output() {
  for _ in $(seq 100); do
    xdrive_keys ctrl+c
    xclip -o -selection clipboard >"$work/output" 2>/dev/null || true
    grep -qF "$1" "$work/output" && return 0
    sleep 0.1
  done
  echo "The output never showed \"$1\"; it holds:" >&2
  cat "$work/output" >&2
  return 1
}
