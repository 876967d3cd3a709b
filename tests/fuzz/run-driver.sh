#!/usr/bin/env bash
# One fuzz driver for a bounded time over its seeds, its output kept in <work>/<name>.log.
#   run-driver.sh <fuzzer> <name> <seconds> <work dir> <seed dir>
# A driver that fails leaves <work>/failed/<name>.txt: the end of its log and the input it
# failed on, in hex, so that a run whose console keeps only its last lines (CI) can print
# every failure together at the end.
#
# clang 14's leak checker sometimes crashes in its own thread tracer on Debian 12's C library
# ("Tracer caught signal 11"); that is no finding about our code, so such a run is made once
# more, and said so. A crash, leak, timeout or memory limit found in our code fails at once.
set -uo pipefail
fuzzer=$1 name=$2 seconds=$3 work=$4 seeds=$5
found="$work/found/$name"
art="$work/artifacts/$name/"
log="$work/$name.log"
mkdir -p "$found" "$art"
rm -f "$work/failed/$name.txt"

run() {
  "$fuzzer" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -artifact_prefix="$art" \
    "$found" "$seeds" >"$log" 2>&1
}

run
rc=$?
if [ $rc -ne 0 ] && grep -q -e 'Tracer caught signal' -e 'LeakSanitizer has encountered a fatal error' "$log" \
   && ! grep -q -e 'ERROR: AddressSanitizer' -e 'ERROR: LeakSanitizer: detected' -e 'runtime error:' \
        -e 'ERROR: libFuzzer' "$log"; then
  echo "fuzz_$name: the leak checker's tracer crashed (a fault of clang 14's runtime); running once more"
  mv "$log" "$log.tracer"
  run
  rc=$?
fi
tail -n 3 "$log"
[ $rc -eq 0 ] && exit 0

mkdir -p "$work/failed"
{
  echo "=== fuzz_$name failed (exit code $rc); whole log: $log"
  sed -n '/==ERROR\|runtime error:\|ERROR: libFuzzer/,$p' "$log" | head -n 80
  echo "--- last lines"
  tail -n 20 "$log"
  for f in "$art"*; do
    [ -f "$f" ] || continue
    echo "--- input $f ($(stat -c %s "$f") bytes), first 512 in hex:"
    head -c 512 "$f" | od -A d -t x1 | head -n 40
  done
} >"$work/failed/$name.txt"
cat "$work/failed/$name.txt"
exit $rc
