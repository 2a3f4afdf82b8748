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

import os
import shutil
import subprocess
import sys

from ghdl_ring import measure, timed_transitions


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
    return timed_transitions(["vvp", "-n", image], workdir, stages)


def main():
    if shutil.which("iverilog") is None or shutil.which("vvp") is None:
        print("iverilog is not installed (Debian package iverilog)", file=sys.stderr)
        return 2
    return measure("iverilog", __doc__, run, 2000, 42000)


if __name__ == "__main__":
    sys.exit(main())
