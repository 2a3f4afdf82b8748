#!/usr/bin/env bash
# Builds the libFuzzer targets in build/fuzz (clang, AddressSanitizer) and
# runs each for a bounded time.
#   tests/fuzz/run.sh [SECONDS]      default 60 seconds per target
# Seeds come from tests/data/pbs and tests/data/fsm; what a run learns stays in
# build/fuzz/corpus/<target>.  The targets run side by side, as many at once
# as there are cores, each on a core of its own for the whole time; each
# one's output follows when it ends (and stays in build/fuzz/logs/).  A crash
# leaves the crashing input in build/fuzz/artifacts/ and, once the others have
# ended, stops the script with its status.
set -euo pipefail

seconds="${1:-60}"
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$root/build/fuzz"
export CC="${CC:-clang-14}" CXX="${CXX:-clang++-14}"

# -O1 with line tables, as libFuzzer's own guide builds its targets: a crash
# still names file and line, and the build takes far less time than -O2 -g.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSUITE_FUZZ=ON -DSUITE_TESTS=OFF \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG" \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG" \
  -DSUITE_BENCH=OFF -DSUITE_ONLY="circuit/simulation;circuit/timing;circuit/database;fsm;micro" >/dev/null
cmake --build "$build" -j "$(nproc)" --target fuzz_pbs_reader fuzz_clipboard_stream fuzz_fsm_reader

run_target() {
  local target="$1" seeds="$2"
  local corpus="$build/corpus/$target" artifacts="$build/artifacts/$target/"
  mkdir -p "$corpus" "$artifacts"
  echo "== $target for $seconds s"
  "$build/fuzz/$target" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -max_len=65536 \
    -print_final_stats=1 -artifact_prefix="$artifacts" "$corpus" "$seeds"
}

targets=(fuzz_pbs_reader fuzz_clipboard_stream fuzz_fsm_reader)
seeds=("$root/tests/data/pbs" "$root/tests/data/pbs/clipboard" "$root/tests/data/fsm")
logs="$build/logs"
mkdir -p "$logs"
cores="$(nproc)"
declare -A target_of
running=0
status=0

# Waits for the next target to end and shows its output.
finish_one() {
  local pid rc=0
  wait -n -p pid || rc=$?
  running=$((running - 1))
  cat "$logs/${target_of[$pid]}.log"
  if [ "$rc" -ne 0 ]; then
    echo "== ${target_of[$pid]} failed with status $rc"
    status=$rc
  fi
}

for i in "${!targets[@]}"; do
  if [ "$running" -ge "$cores" ]; then
    finish_one
  fi
  run_target "${targets[$i]}" "${seeds[$i]}" >"$logs/${targets[$i]}.log" 2>&1 &
  target_of[$!]="${targets[$i]}"
  running=$((running + 1))
done
while [ "$running" -gt 0 ]; do
  finish_one
done
exit "$status"
