#!/bin/sh
# The main window's class belongs to src/mainwindow alone: every other folder holds plain
# classes that reach the window through its host interface, so that they build and test
# without a window. Fails, naming the files, when a file outside src/mainwindow includes
# mainwindow/qv_Main.h, directly or through another header of src/mainwindow.
# Usage: check-includes.sh [SRC_DIR]   (default: the src folder beside this script)
set -eu
src=${1:-$(dirname "$0")/../src}
cd "$src"

# The headers that bring in the class: qv_Main.h, and every header of src/mainwindow that
# includes one of them, until no more are found.
banned="mainwindow/qv_Main.h"
while :; do
    pattern=$(printf '%s\n' $banned | sed 's/[.]/[.]/g' | paste -sd'|' -)
    more=$(grep -rlE "^[[:space:]]*#[[:space:]]*include[[:space:]]*\"($pattern)\"" --include='*.h' mainwindow 2>/dev/null |
           sort -u | while read -r f; do
               case " $banned " in *" $f "*) ;; *) echo "$f" ;; esac
           done)
    [ -z "$more" ] && break
    banned="$banned $more"
done

pattern=$(printf '%s\n' $banned | sed 's/[.]/[.]/g' | paste -sd'|' -)
offenders=$(grep -rnE "^[[:space:]]*#[[:space:]]*include[[:space:]]*\"($pattern)\"" \
                --include='*.h' --include='*.cpp' --include='*.hpp' --include='*.cc' . 2>/dev/null |
            sed 's|^\./||' | grep -v '^mainwindow/' || true)
if [ -n "$offenders" ]; then
    echo "These files outside src/mainwindow include the main window's class; use the host"
    echo "interface (mainwindow/qv_MainHost.h) or move the file under src/mainwindow:"
    echo "$offenders"
    exit 1
fi
echo "include rules: no file outside src/mainwindow includes the main window's class"
