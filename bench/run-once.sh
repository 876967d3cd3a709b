#!/usr/bin/env bash
# Every benchmark program of a build tree once, with the shortest measuring time and a time
# limit each, a few side by side: a benchmark that hangs, crashes or reports an error fails
# the run. The figures are not the point (the machine is busy); that each program ends is.
#   bench/run-once.sh [build folder]   (QV_BENCH_LIMIT: seconds per program, default 900;
#                                       QV_BENCH_JOBS: programs side by side)
set -uo pipefail
build=${1:-build}
list=$build/bench/programs.txt
[ -s "$list" ] || { echo "no benchmark programs listed in $list (make bench first)" >&2; exit 2; }
limit=${QV_BENCH_LIMIT:-900}
# Half the cores (most programs keep one busy and some start helpers), at least two.
jobs=${QV_BENCH_JOBS:-$(( $(nproc) / 2 ))}
[ "$jobs" -ge 2 ] || jobs=2
logs=$(mktemp -d)
# QV_BENCH_ONCE: the slowest programs take their smallest sizes and one iteration (BenchOnce.h).
export QT_QPA_PLATFORM=offscreen QV_SOURCE_DIR=$PWD QV_BENCH_ONCE=1 logs limit

one() {
  local p=$1 name start rc
  name=$(basename "$p")
  start=$(date +%s)
  timeout -k 10 "$limit" "$p" --benchmark_min_time=0.001 >"$logs/$name.log" 2>&1
  rc=$?
  if [ "$rc" -eq 0 ]; then
    echo "ok   $name ($(( $(date +%s) - start )) s)"
  else
    [ "$rc" -eq 124 ] && why="no end after $limit s" || why="exit code $rc"
    echo "FAIL $name: $why"
    tail -n 20 "$logs/$name.log" | sed 's/^/     /'
    return 1
  fi
}
export -f one

status=0
xargs -P "$jobs" -I{} bash -c 'one "$@"' _ {} <"$list" || status=1
rm -rf "$logs"
exit "$status"
