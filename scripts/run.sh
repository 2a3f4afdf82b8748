#!/bin/sh
# Installs what is missing, builds the suite (release) and starts Molvo on the
# demo lesson; ZELK, GANT, VORP and the assistant are one click away in it.
# Arguments are passed to molvo (a page to start on instead of the lesson).
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DSUITE_TESTS=OFF -DSUITE_BENCH=OFF
cmake --build build/release
# QtWebEngine's sandbox cannot run as root.
if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi
if [ -x build/release/browsers/molvo ]; then
  if [ "$#" -eq 0 ]; then set -- "$PWD/resources/lessons/demo/index.htm"; fi
  exec build/release/browsers/molvo "$@"
fi
if [ -x build/release/circuit/editor/zelk ]; then
  exec build/release/circuit/editor/zelk "$@"
fi
echo "The suite has no program to start yet: only its libraries are built." >&2
exit 1
