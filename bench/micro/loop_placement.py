#!/usr/bin/env python3
"""Where the quiet loops of the edge benchmarks lie in a micro_bench binary.

The loop of half-periods that only count is about 50 bytes: the inlined edge
and the caller's test, closed by the backward `jg` after the bound's compare.
On this machine the same bytes run up to twice as fast when they lie in one
64-byte block of instruction fetch as when they straddle two, so an edge
figure means little without the placement of its loop.  Prints, per loop,
its function, its addresses, its length and whether it straddles.

  bench/micro/loop_placement.py build/rel/bench/micro_bench
"""

import re
import subprocess
import sys

BLOCK = 64
# Edge loops only: the hosted run and the run loop count their quiet edges
# inside the engine.
FUNCTIONS = ("BM_VEX8ClockEdge", "BM_VEX8HostedEdge", "RunEdgeByEdge")


def loops(binary):
    out = subprocess.run(["objdump", "-d", "--no-show-raw-insn", "-C", binary], capture_output=True, text=True,
                         check=True).stdout
    function = ""
    pending = None  # (function, loop start) of a closing jump, ended by the next instruction
    for line in out.splitlines():
        head = re.match(r"^([0-9a-f]+) <(.*)>:$", line)
        if head:
            function = head.group(2)
            continue
        insn = re.match(r"^\s+([0-9a-f]+):\s+(\S+)\s*([0-9a-f]*)", line)
        if not insn:
            continue
        at = int(insn.group(1), 16)
        if pending:
            yield pending[0], pending[1], at
            pending = None
        if insn.group(2) != "jg" or not insn.group(3) or not any(name in function for name in FUNCTIONS):
            continue
        target = int(insn.group(3), 16)
        # A short backward jump closes the loop.
        if target < at and at - target < 2 * BLOCK:
            pending = (function, target)


def describe(function, start, end):
    placed = "one block" if start // BLOCK == (end - 1) // BLOCK else "straddles"
    return f"{function[:70]:70s} {start:x}..{end:x} {end - start:3d} bytes  {placed}"


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    for function, start, end in loops(sys.argv[1]):
        print(describe(function, start, end))


if __name__ == "__main__":
    main()
