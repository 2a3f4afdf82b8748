#!/usr/bin/env bash
# Builds the libFuzzer targets in build/fuzz (clang, AddressSanitizer) and
# runs each for a bounded time.
#   tests/fuzz/run.sh [SECONDS]      default 60 seconds per target
# Seeds come from tests/data/pbs and tests/data/fsm; what a run learns stays in
# build/fuzz/corpus/<target>.  A crash stops the script with its status and
# leaves the crashing input in build/fuzz/artifacts/.
set -euo pipefail

seconds="${1:-60}"
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$root/build/fuzz"
export CC="${CC:-clang-14}" CXX="${CXX:-clang++-14}"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSUITE_FUZZ=ON -DSUITE_TESTS=OFF \
  -DSUITE_BENCH=OFF -DSUITE_ONLY="circuit/simulation;circuit/timing;circuit/database;fsm;micro" >/dev/null
cmake --build "$build" -j4 --target fuzz_pbs_reader fuzz_clipboard_stream fuzz_fsm_reader

run_target() {
  local target="$1" seeds="$2"
  local corpus="$build/corpus/$target" artifacts="$build/artifacts/$target/"
  mkdir -p "$corpus" "$artifacts"
  echo "== $target for $seconds s"
  "$build/fuzz/$target" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -max_len=65536 \
    -print_final_stats=1 -artifact_prefix="$artifacts" "$corpus" "$seeds"
}

run_target fuzz_pbs_reader "$root/tests/data/pbs"
run_target fuzz_clipboard_stream "$root/tests/data/pbs/clipboard"
run_target fuzz_fsm_reader "$root/tests/data/fsm"
