#!/usr/bin/env python3
"""The kernel against GHDL and Icarus Verilog on the same rings, in one run.

Runs, round after round, the kernel benchmark's rings with nodes (511 stages,
one edge running and every stage switching) and the same rings in GHDL
(ghdl_ring.py) and Icarus Verilog (iverilog_ring.py), so that every program
meets the same load on the machine; prints the median rate of each, in
transitions per second of CPU time, and the kernel's ratio to each peer.

  compare_rings.py BENCH [--rounds 3] [--stages 511] [--baseline OTHER_BENCH] [--cpu N]

BENCH is circuit_kernel_bench of a Release folder (build/rel/bench/...);
--baseline runs another build of it (older code) in the same rounds.
--cpu runs every program on that one processor: on a shared machine some
processors are slower than others (their twin thread is busy), and the
rates compared must come from the same one.
A peer that is not installed is left out.
"""

import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

import ghdl_ring
import iverilog_ring

KERNEL_FILTERS = {"sparse": "BM_InverterRingWithNodes$", "dense": "BM_InverterRingWithNodesAllActive$"}
# Simulated microseconds of the short and the long run of each peer and mode.
PEER_TIMES = {
    ("ghdl", "sparse"): (200, 1200),
    ("ghdl", "dense"): (20, 120),
    ("iverilog", "sparse"): (2000, 42000),
    ("iverilog", "dense"): (20, 120),
}


def kernel_rate(bench, mode):
    out = subprocess.run([bench, f"--benchmark_filter={KERNEL_FILTERS[mode]}", "--benchmark_format=json",
                          "--benchmark_min_time=1"], check=True, capture_output=True, text=True).stdout
    # The counter is a rate over CPU time.
    return json.loads(out)["benchmarks"][0]["transitions/s"]


def peer_rate(tool, run_ring, stages, mode):
    short_us, long_us = PEER_TIMES[(tool, mode)]
    with tempfile.TemporaryDirectory() as workdir:
        t1, n1 = run_ring(workdir, stages, mode == "dense", short_us)
        t2, n2 = run_ring(workdir, stages, mode == "dense", long_us)
    return (n2 - n1) / (t2 - t1)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("bench")
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--stages", type=int, default=511)
    parser.add_argument("--baseline", default=None)
    parser.add_argument("--cpu", type=int, default=None)
    args = parser.parse_args()
    if args.cpu is not None:
        # The programs started from here inherit the affinity.
        os.sched_setaffinity(0, {args.cpu})
    if args.stages != 511:
        print("the kernel benchmark's rings with nodes have 511 stages", file=sys.stderr)
        return 2
    peers = []
    if shutil.which("ghdl"):
        peers.append(("ghdl", ghdl_ring.run))
    if shutil.which("iverilog") and shutil.which("vvp"):
        peers.append(("iverilog", iverilog_ring.run))
    rates = {}
    for _ in range(args.rounds):
        for mode in ("sparse", "dense"):
            rates.setdefault(("kernel", mode), []).append(kernel_rate(args.bench, mode))
            if args.baseline:
                rates.setdefault(("baseline", mode), []).append(kernel_rate(args.baseline, mode))
            for tool, run_ring in peers:
                rates.setdefault((tool, mode), []).append(peer_rate(tool, run_ring, args.stages, mode))
    for mode in ("sparse", "dense"):
        kernel = statistics.median(rates[("kernel", mode)])
        line = f"{mode:6} kernel {kernel / 1e6:6.2f}M/s"
        for tool, _ in peers:
            peer = statistics.median(rates[(tool, mode)])
            line += f"  {tool} {peer / 1e6:6.2f}M/s (kernel x{kernel / peer:.2f})"
        if args.baseline:
            old = statistics.median(rates[("baseline", mode)])
            line += f"  baseline {old / 1e6:6.2f}M/s (kernel x{kernel / old:.2f})"
        print(line)
    return 0


if __name__ == "__main__":
    sys.exit(main())
