#!/usr/bin/env python3
"""The VEX8 clock engine against libz80ex, interleaved.

On a shared machine the load changes within seconds, so the repetitions of
the VEX8 loops and of libz80ex are shuffled together in one process, and with
--baseline an older build takes turns with the new one, round by round.
Prints where each build's edge loops lie (loop_placement.py), then, per
round and as medians: the VEX8's instruction rate over libz80ex's (CPU time,
same bytes) and, with a baseline, the new time over the old one, each taken
relative to libz80ex in its own process.

  bench/micro/compare_emulator.py build/rel/bench/micro_bench \
      [--baseline OLD_MICRO_BENCH] [--rounds 6] [--rows 0] [--repetitions 8]
"""

import argparse
import csv
import io
import os
import statistics
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import loop_placement  # noqa: E402

VEX8 = ["BM_VEX8ClockEdge", "BM_VEX8HostedEdge", "BM_VEX8HostedBatch", "BM_VEX8HostedRun", "BM_VEX8ClockUntilEvent"]
PEER = "BM_Z80exStep"


def cpu_ms(binary, rows, repetitions):
    """Median CPU time in ms of each benchmark, their repetitions shuffled
    together in one process so that a change of load falls on all of them."""
    names = "|".join(VEX8 + [PEER])
    out = subprocess.run(
        [binary, f"--benchmark_filter=^({names})/{rows}/", f"--benchmark_repetitions={repetitions}",
         "--benchmark_enable_random_interleaving=true", "--benchmark_report_aggregates_only=true",
         "--benchmark_format=csv"],
        check=True, capture_output=True, text=True).stdout
    times = {}
    for row in csv.reader(io.StringIO(out)):
        if row and row[0].endswith("_median"):
            times[row[0].split("/")[0]] = float(row[3])
    return times


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("binary")
    parser.add_argument("--baseline")
    parser.add_argument("--rounds", type=int, default=6)
    parser.add_argument("--rows", type=int, default=0, help="filler rows before the loop: 0 or 10000")
    parser.add_argument("--repetitions", type=int, default=8)
    args = parser.parse_args()

    builds = [("new", args.binary)] + ([("old", args.baseline)] if args.baseline else [])
    # The edge rows follow the placement of their loops as much as the engine.
    for label, binary in builds:
        for function, start, end in loop_placement.loops(binary):
            print(f"{label}: {loop_placement.describe(function, start, end)}")
    ratios = {}
    for round_ in range(1, args.rounds + 1):
        # The builds take turns, the first one changing every round.
        order = builds if round_ % 2 else builds[::-1]
        times = {label: cpu_ms(binary, args.rows, args.repetitions) for label, binary in order}
        line = [f"round {round_}:"]
        for name in VEX8:
            for label, _ in builds:
                own, peer = times[label].get(name), times[label].get(PEER)
                if own is None or peer is None:
                    continue
                # Both loops run the same T-states on the same bytes: the
                # rate ratio is the inverse time ratio.
                key = f"{label} {name} / libz80ex"
                ratios.setdefault(key, []).append(peer / own)
                line.append(f"{key} {peer / own:.2f}")
            if args.baseline and name in times["new"] and name in times["old"]:
                # Each time over its own process's libz80ex time, so that a
                # change of load between the two processes cancels out.
                key = f"{name} new/old time"
                ratio = (times["new"][name] / times["new"][PEER]) / (times["old"][name] / times["old"][PEER])
                ratios.setdefault(key, []).append(ratio)
                line.append(f"{key} {ratio:.2f}")
        print("  ".join(line), flush=True)
    print("medians:")
    for key, values in ratios.items():
        print(f"  {key}: {statistics.median(values):.2f} (range {min(values):.2f}-{max(values):.2f})")


if __name__ == "__main__":
    main()
