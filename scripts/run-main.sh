#!/usr/bin/env bash
# The main job. With a display: the program's window on the Welcome sample. Without one:
# the sample's unattended compile (its INI lives beside the built sample: HTML Help), one
# line per target naming the file it made, or, when the INI names no target, a note saying
# so and a picture of the window opened offscreen on the sample.
set -euo pipefail
build=${1:-build}
bin="$build/bin"
sample="$bin/Sample Projects/Welcome/Welcome.mdb"
ini="$bin/Sample Projects/Welcome/Welcome.ini"
"$bin/quorvane" --version

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$bin/quorvane" "$sample"
fi

targets=$(grep -iE '^[[:space:]]*(FormatToCompileTo|SecondCompile|ThirdCompile|FourthCompile|FifthCompile|SixthCompile|SeventhCompile)[[:space:]]*=' "$ini" \
  | cut -d= -f2- | tr -d '[:space:]' || true)
if [ -z "$targets" ]; then
  echo "No display. The Welcome sample's INI ($ini) names no compile target,"
  echo "so there is nothing to compile unattended."
  out=$(mktemp -d)
  QT_QPA_PLATFORM=offscreen QV_SCREENSHOT="$out/window.png" QV_SCREENSHOT_CLOSE=1 QV_SCREENSHOT_DELAY_MS=2500 \
    timeout 120 "$bin/quorvane" "$sample" >/dev/null 2>&1 || true
  if [ -s "$out/window.png" ]; then
    echo "The main window opened offscreen on the sample; a picture of it: $out/window.png"
  else
    echo "The main window could not be opened offscreen on the sample."
    exit 1
  fi
  exit 0
fi
QT_QPA_PLATFORM=offscreen exec "$bin/quorvane" "$ini"
