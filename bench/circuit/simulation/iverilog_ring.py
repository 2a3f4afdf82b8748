#!/usr/bin/env python3
"""Icarus Verilog's speed on the rings of the kernel benchmark, for comparison.

Writes the ring of circuit_kernel_bench as Verilog (a NAND with an enable
input, then NOT stages, each a gate primitive with rise and fall delays of
5000 ps and 4000 ps driving its own wire), compiles it with iverilog and runs
it with vvp for a short and a long simulated time; prints the transitions per
second of CPU time between the two, so that compilation and start-up do not
count.

  iverilog_ring.py [--stages 511] [--mode sparse|dense] [--short-us N] [--long-us N]

sparse: the enable goes HIGH once every stage has settled, and one edge runs
round the ring.  dense: every wire is held at 0 for the first 6000 ps with
the enable HIGH, so all stages switch together at every step.
"""

import argparse
import os
import resource
import shutil
import subprocess
import sys
import tempfile


def ring_verilog(stages, dense, count_until_ps, stop_ps):
    lines = ["`timescale 1ps/1ps", "module ring;"]
    lines += [f"  wire s{i};" for i in range(stages)]
    lines.append("  reg en;")
    lines.append(f"  nand #(5000,4000) g0(s0, s{stages - 1}, en);")
    lines += [f"  not #(5000,4000) g{i}(s{i}, s{i - 1});" for i in range(1, stages)]
    # Every stage switches as often as stage 0 (give or take one), so stages
    # times the toggles of stage 0 counts the transitions.
    lines.append("  integer toggles = 0;")
    lines.append("  always @(s0) if ($time <= %d) toggles = toggles + 1;" % count_until_ps)
    if dense:
        lines.append("  initial begin")
        lines.append("    en = 1;")
        lines += [f"    force s{i} = 1'b0;" for i in range(stages)]
        # Held until the gates drive their answer to the held 0 (5000 ps), so
        # that the release hands every wire a defined level at once.
        lines.append("    #6000;")
        lines += [f"    release s{i};" for i in range(stages)]
        lines.append("  end")
    else:
        lines.append("  initial begin en = 0; #10000000 en = 1; end")
    lines.append(f"  initial begin #{stop_ps} $display(\"toggles %0d\", toggles); $finish; end")
    lines.append("endmodule")
    return "\n".join(lines) + "\n"


def run(workdir, stages, dense, sim_us):
    source = os.path.join(workdir, "ring.v")
    image = os.path.join(workdir, "ring.vvp")
    stop_ps = sim_us * 1_000_000
    with open(source, "w") as f:
        f.write(ring_verilog(stages, dense, stop_ps - 2_000_000 - stages * 5000, stop_ps))
    subprocess.run(["iverilog", "-o", image, source], cwd=workdir, check=True)
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    out = subprocess.run(["vvp", "-n", image], cwd=workdir, check=True, capture_output=True, text=True).stdout
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    # CPU time, as the kernel benchmark reports it, so that other load on the machine counts less.
    seconds = (after.ru_utime + after.ru_stime) - (before.ru_utime + before.ru_stime)
    toggles = next(int(line.split()[1]) for line in out.splitlines() if line.startswith("toggles"))
    return seconds, toggles * stages


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--stages", type=int, default=511)
    parser.add_argument("--mode", choices=["sparse", "dense"], default="sparse")
    parser.add_argument("--short-us", type=int, default=None)
    parser.add_argument("--long-us", type=int, default=None)
    args = parser.parse_args()
    if shutil.which("iverilog") is None or shutil.which("vvp") is None:
        print("iverilog is not installed (Debian package iverilog)", file=sys.stderr)
        return 2
    dense = args.mode == "dense"
    short_us = args.short_us or (20 if dense else 2000)
    long_us = args.long_us or (120 if dense else 42000)
    with tempfile.TemporaryDirectory() as workdir:
        t1, n1 = run(workdir, args.stages, dense, short_us)
        t2, n2 = run(workdir, args.stages, dense, long_us)
    rate = (n2 - n1) / (t2 - t1)
    print(f"iverilog {args.mode} ring of {args.stages} stages: {n2 - n1} transitions in {t2 - t1:.2f} s of CPU time, "
          f"{rate / 1e6:.2f}M transitions/s")
    return 0


if __name__ == "__main__":
    sys.exit(main())
