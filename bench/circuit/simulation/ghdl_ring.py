#!/usr/bin/env python3
"""GHDL's speed on the rings of the kernel benchmark, for comparison.

Writes the ring of circuit_kernel_bench as VHDL (std_logic, one process per
stage, transport delays of 5000 ps to '1' and 4000 ps otherwise; a NAND with
an enable input, then NOT stages), runs it with GHDL for a short and a long
simulated time and prints the transitions per second of wall time between
the two, so that analysis, elaboration and start-up do not count.  Times
are the CPU time of the simulation processes.

  ghdl_ring.py [--stages 511] [--mode sparse|dense] [--short-us N] [--long-us N]

sparse: the enable goes HIGH once every stage has settled, and one edge runs
round the ring.  dense: every stage starts at '0' with the enable HIGH, so
all stages switch together at every step.
"""

import argparse
import os
import resource
import subprocess
import sys
import tempfile


def ring_vhdl(stages, dense, count_until_us):
    lines = ["library ieee;", "use ieee.std_logic_1164.all;", "use std.textio.all;",
             "entity ring is", "end entity;", "architecture sim of ring is"]
    init = " := '0'" if dense else ""
    for i in range(stages):
        lines.append(f"  signal s{i} : std_logic{init};")
    lines.append("  signal en : std_logic := '1';" if dense else "  signal en : std_logic := '0';")
    lines.append("begin")
    if not dense:
        lines.append("  en <= '0', '1' after 10 us;")

    def stage(i, expr, sensitivity):
        return (f"  p{i} : process ({sensitivity})\n    variable v : std_logic;\n  begin\n    v := {expr};\n"
                f"    if v = '1' then s{i} <= transport v after 5000 ps; "
                f"else s{i} <= transport v after 4000 ps; end if;\n  end process;")

    lines.append(stage(0, f"not (s{stages - 1} and en)", f"s{stages - 1}, en"))
    for i in range(1, stages):
        lines.append(stage(i, f"not s{i - 1}", f"s{i - 1}"))
    # Every stage switches as often as stage 0 (give or take one), so
    # stages times the toggles of stage 0 counts the transitions.
    lines.append(f"""  mon : process
    variable l : line;
    variable toggles : integer := 0;
  begin
    wait on s0;
    toggles := toggles + 1;
    if now >= {count_until_us} us then
      write(l, string'("toggles ") & integer'image(toggles));
      writeline(output, l);
      wait;
    end if;
  end process;
end architecture;""")
    return "\n".join(lines) + "\n"


def run(workdir, stages, dense, sim_us):
    path = os.path.join(workdir, "ring.vhd")
    with open(path, "w") as f:
        # Count up to one trip round the ring before the end, so that the count is printed.
        f.write(ring_vhdl(stages, dense, sim_us - 2 - stages * 5 // 1000))
    subprocess.run(["ghdl", "-a", "--std=08", path], cwd=workdir, check=True)
    return timed_transitions(["ghdl", "--elab-run", "--std=08", "ring", f"--stop-time={sim_us}us"], workdir, stages)


def timed_transitions(command, workdir, stages):
    """Runs the simulation; its CPU time and the transitions it counted."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    out = subprocess.run(command, cwd=workdir, check=True, capture_output=True, text=True).stdout
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    # CPU time, as the kernel benchmark reports it, so that other load on the machine counts less.
    seconds = (after.ru_utime + after.ru_stime) - (before.ru_utime + before.ru_stime)
    toggles = next(int(line.split()[1]) for line in out.splitlines() if line.startswith("toggles"))
    return seconds, toggles * stages


def measure(tool, description, run_ring, short_sparse, long_sparse, short_dense=20, long_dense=120):
    """The command line of a ring measurement: two runs, the rate between them."""
    parser = argparse.ArgumentParser(description=description, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--stages", type=int, default=511)
    parser.add_argument("--mode", choices=["sparse", "dense"], default="sparse")
    parser.add_argument("--short-us", type=int, default=None)
    parser.add_argument("--long-us", type=int, default=None)
    args = parser.parse_args()
    dense = args.mode == "dense"
    short_us = args.short_us or (short_dense if dense else short_sparse)
    long_us = args.long_us or (long_dense if dense else long_sparse)
    with tempfile.TemporaryDirectory() as workdir:
        t1, n1 = run_ring(workdir, args.stages, dense, short_us)
        t2, n2 = run_ring(workdir, args.stages, dense, long_us)
    rate = (n2 - n1) / (t2 - t1)
    print(f"{tool} {args.mode} ring of {args.stages} stages: {n2 - n1} transitions in {t2 - t1:.2f} s of CPU time, "
          f"{rate / 1e6:.2f}M transitions/s")
    return 0


def main():
    return measure("ghdl", __doc__, run, 200, 1200)


if __name__ == "__main__":
    sys.exit(main())
