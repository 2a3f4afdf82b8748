#!/bin/sh
# Installs what is missing, builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test.
set -eu
cd "$(dirname "$0")/.."
# Paths relative to the checkout, so a fresh clone reuses the compiler cache.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
# Debug info names the build folder; leaving it out of the hash lets a clone
# elsewhere reuse the cache.
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
# The window targets start from precompiled headers: ccache caches their
# units only when told that no unit's own #define or __TIME__ changes what
# the header gave (the headers are Qt's and GoogleTest's, never ours).
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros}"
scripts/install-deps.sh
jobs=$(nproc)
# The benchmarks are timed in a Release build of their own (bench/README.md),
# never here, so the test build leaves them out.
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSUITE_SANITIZE=ON -DSUITE_BENCH=OFF
cmake --build build/test -j "$jobs"
(cd build/test && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$jobs" "$@")
# The file reader and the clipboard stream under libFuzzer for a bounded time
# (FUZZ_SECONDS=0 skips it).
if [ "${FUZZ_SECONDS:-60}" -gt 0 ]; then
  tests/fuzz/run.sh "${FUZZ_SECONDS:-60}"
fi
