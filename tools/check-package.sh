#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Korvex developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package and tries it as a user gets it: lintian must report no error, the
# desktop entry must be valid and listed under Development, and the program unpacked into a
# throw-away root (dpkg -x) must start the way the desktop entry starts it, with a sample
# script, speak German with -lang:de and run that script on a file.
# Installs the Debian packages it needs, so it runs as root or with sudo (CI runs it).
# Usage: tools/check-package.sh [BUILD_DIR]       (default: build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}

source "$root/tools/install-deps.sh"
korvex_install_packages dpkg-dev lintian desktop-file-utils binutils xvfb xdotool xclip
korvex_build "$build"
cmake --build "$build" --target package
build=$(cd "$build" && pwd)
deb=$(ls -t "$build"/korvex_*.deb | head -1)

source "$root/tools/xdrive.sh"
work=$(mktemp -d)
trap 'xdrive_stop; rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

echo "== $(basename "$deb"): $(stat -c %s "$deb") bytes"
dpkg-deb -f "$deb" Depends Recommends Suggests

echo "== lintian"
lintian --info "$deb" | tee "$work/lintian" || true
if grep -q '^E:' "$work/lintian"; then
  fail "lintian reports errors"
fi

echo "== unpacked into a throw-away root"
dpkg -x "$deb" "$work/root"
usr=$work/root/usr
for file in bin/korvex share/applications/org.example.korvex.desktop \
  share/metainfo/org.example.korvex.metainfo.xml \
  share/icons/hicolor/scalable/apps/korvex.svg share/korvex/readme.txt \
  share/korvex/liesmich.txt share/korvex/samples/word-count.awk \
  share/doc/korvex/copyright share/man/man1/korvex.1.gz; do
  [ -f "$usr/$file" ] || fail "the package lacks /usr/$file"
done
if readelf -S "$usr/bin/korvex" | grep -q '\.symtab'; then
  fail "the program is not stripped"
fi

entry=$usr/share/applications/org.example.korvex.desktop
desktop-file-validate "$entry" || fail "desktop-file-validate rejects the desktop entry"
grep -Eq '^Categories=(.*;)?Development;' "$entry" || fail "the desktop entry is not under Development"
# Software centres list the program from its AppStream data.
appstreamcli validate --no-net "$usr/share/metainfo/org.example.korvex.metainfo.xml" ||
  fail "appstreamcli rejects the AppStream data"
exec_line=$(sed -n 's/^Exec=//p' "$entry")
[ "$exec_line" = "korvex %f" ] || fail "the desktop entry starts \"$exec_line\""

echo "== the installed program, started as the desktop entry does, in German"
home=$work/home
mkdir -p "$home/.config" "$home/Documents" "$home/scripts"
printf 'one two two\nthree three three\n' >"$home/Documents/input.txt"
# The user's settings name the script folder and a text editor, so the execute page opens first.
cat >"$home/.config/korvex.ini" <<EOF
[Config]
AppCount=1
DocRoot=$home/Documents
Editor=$(command -v cat)
[App00]
Name=AWK
Path=$(command -v gawk)
FileFilter=awk
DefaultExt=awk
CommandLine=-f %scriptfile% %inputfile%
ScriptPath=$home/scripts
EOF
script=$usr/share/korvex/samples/word-count.awk
# The desktop entry's command with %f standing for the script opened with it.
read -r -a command <<<"${exec_line/\%f/$script}"
xdrive_start_x
PATH=$usr/bin:$PATH xdrive_start "$home" "${command[@]}" -lang:de
xdrive_add_file "$home/Documents/input.txt"
xdrive_keys F9
xdrive_wait_for_output "Das Skript wurde erfolgreich ausgeführt!"
grep -q "Lines: 2  Words: 6" "$work/output" || fail "word-count.awk gave another output"
grep -Eq '^ +3 +three$' "$work/output" || fail "word-count.awk gave another output"
xdrive_quit
grep -q "word-count.awk" "$home/.config/korvex.ini" ||
  fail "the script given to the desktop entry did not reach the script list"
echo "Package check passed."
