#!/bin/sh
# The main window lies above every subsystem: the subsystems reach it through the host
# interface (host/qv_MainHost.h), which src/mainwindow implements, so that they build and test
# without a window and no include leads from them back up into the window's folder. Fails,
# naming the files, when a file outside src/mainwindow (other than main.cpp, which starts the
# window) includes any header of src/mainwindow.
# Usage: check-includes.sh [SRC_DIR]   (default: the src folder beside this script)
set -eu
src=${1:-$(dirname "$0")/../src}
cd "$src"

offenders=$(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"(\.\./)*mainwindow/' \
                --include='*.h' --include='*.cpp' --include='*.hpp' --include='*.cc' . 2>/dev/null |
            sed 's|^\./||' | grep -v '^mainwindow/' | grep -v '^main\.cpp:' || true)
if [ -n "$offenders" ]; then
    echo "These files outside src/mainwindow include a header of the main window's folder; use"
    echo "the host interface (host/qv_MainHost.h) or move the file under src/mainwindow:"
    echo "$offenders"
    exit 1
fi
echo "include rules: no file outside src/mainwindow includes a header of src/mainwindow"
