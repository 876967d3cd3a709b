#!/usr/bin/env bash
# The main job: the program in its window; without a display there is nothing to show yet.
set -euo pipefail
build=${1:-build}
"$build/bin/quorvane" --version
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "Quorvane's main job needs a display for now; no display found, so nothing was started."
  exit 0
fi
exec "$build/bin/quorvane"
