#!/bin/sh
# Start-up time of molvo: from the start of the process to its start page
# (the demo lesson) shown, offscreen, in a Release build.  Prints each run and
# the median of RUNS (default 5).
#   bench/browsers/molvo_startup.sh [build/rel]
set -eu
cd "$(dirname "$0")/../.."
BUILD=${1:-build/rel}
RUNS=${RUNS:-5}
PROGRAM="$BUILD/browsers/molvo"
[ -x "$PROGRAM" ] || { echo "no $PROGRAM: build a Release folder first" >&2; exit 1; }
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
export QTWEBENGINE_DISABLE_SANDBOX=1
export MOLVO_RUNTIME_DIR="$WORK/run" XDG_CONFIG_HOME="$WORK/config" MOLVO_REPORT_STARTUP=quit
times=""
i=0
while [ "$i" -lt "$RUNS" ]; do
  ms=$("$PROGRAM" "$PWD/resources/lessons/demo/index.htm" 2>/dev/null | sed -n 's/^start page shown in \([0-9]*\) ms$/\1/p')
  [ -n "$ms" ] || { echo "run $i: the start page was not shown" >&2; exit 1; }
  echo "run $i: $ms ms"
  times="$times $ms"
  i=$((i + 1))
done
median=$(printf '%s\n' $times | sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }')
echo "median: $median ms (target: 1500 ms)"
