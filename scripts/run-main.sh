#!/usr/bin/env bash
# The main job. The program installs its sample projects into the author's projects folder
# at every start (files already there are kept), and works on that copy, never on the build
# tree's own sample. With a display: the program's window on the Welcome sample. Without one:
# the installed sample compiled unattended to HTML Help, one line naming the file it made.
set -euo pipefail
build=${1:-build}
bin="$build/bin"
"$bin/quorvane" --version

# The projects folder as the program finds it: the XDG documents folder.
docs=""
if [ -f "${XDG_CONFIG_HOME:-$HOME/.config}/user-dirs.dirs" ]; then
  docs=$(. "${XDG_CONFIG_HOME:-$HOME/.config}/user-dirs.dirs" && echo "${XDG_DOCUMENTS_DIR:-}")
fi
[ -n "$docs" ] || docs="$HOME/Documents"
sample="$docs/Quorvane Projects v9/Sample Projects/Welcome/Welcome.mdb"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$bin/quorvane" "$sample"
fi
QT_QPA_PLATFORM=offscreen exec "$bin/quorvane" "$sample" -compile=htmlhelp
