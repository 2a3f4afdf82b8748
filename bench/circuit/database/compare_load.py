#!/usr/bin/env python3
"""Runs BM_LoadCircuitFile of two circuit_database_bench builds in turns and
prints the CPU time per object of each size, the median over every
repetition of every round, with the ratio new/old.

    compare_load.py OLD_BENCH NEW_BENCH [--rounds N] [--repetitions K]

Taking turns spreads the load of a shared machine over both builds; CPU time
is less disturbed by it than wall time.
"""

import argparse
import json
import statistics
import subprocess
import sys


def run(bench, repetitions):
    out = subprocess.run(
        [bench, "--benchmark_filter=BM_LoadCircuitFile", f"--benchmark_repetitions={repetitions}",
         "--benchmark_format=json"],
        check=True, capture_output=True, text=True).stdout
    per_object = {}
    for b in json.loads(out)["benchmarks"]:
        if b.get("run_type") != "iteration":
            continue
        size = int(b["name"].split("/")[1])
        # cpu_time is in milliseconds per load.
        per_object.setdefault(size, []).append(b["cpu_time"] * 1e6 / b["objects"])
    return per_object


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("old")
    parser.add_argument("new")
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--repetitions", type=int, default=5)
    args = parser.parse_args()
    samples = {"old": {}, "new": {}}
    for r in range(args.rounds):
        for name in ("old", "new") if r % 2 == 0 else ("new", "old"):
            for size, values in run(getattr(args, name), args.repetitions).items():
                samples[name].setdefault(size, []).extend(values)
    print(f"{'objects':>8} {'old ns/object':>14} {'new ns/object':>14} {'new/old':>8}")
    for size in sorted(samples["old"]):
        old = statistics.median(samples["old"][size])
        new = statistics.median(samples["new"][size])
        print(f"{size:>8} {old:>14.0f} {new:>14.0f} {new / old:>8.2f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
