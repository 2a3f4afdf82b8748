#!/bin/sh
# Installs what is missing, builds the suite (release) and starts its main program.
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DSUITE_TESTS=OFF -DSUITE_BENCH=OFF
cmake --build build/release
if [ -x build/release/circuit/editor/zelk ]; then
  exec build/release/circuit/editor/zelk "$@"
fi
echo "The suite has no program to start yet: only its libraries are built." >&2
exit 1
