#!/usr/bin/env python3
"""Writes the two shipped grid files into data/.

Each sequence visits every node of the grid once in a well-mixed order:
neighbouring trials never share a spoke or a ring, and neighbouring spokes
are avoided, so that the subject cannot predict where the next stimulus
appears. A fixed seed keeps the files reproducible."""
import random
import sys
from pathlib import Path


def mixed_order(spokes, rings, rng):
    nodes = [(s, r) for s in range(1, spokes + 1) for r in range(1, rings + 1)]

    def ok(a, b):
        if a[0] == b[0] or a[1] == b[1]:
            return False
        d = abs(a[0] - b[0]) % spokes
        return min(d, spokes - d) > 1  # not on a neighbouring spoke

    for _ in range(100000):
        left = nodes[:]
        rng.shuffle(left)
        seq = [left.pop()]
        while left:
            cands = [n for n in left if ok(seq[-1], n)]
            if not cands:
                break
            n = rng.choice(cands)
            left.remove(n)
            seq.append(n)
        if not left:
            return seq
    raise SystemExit("no mixed order found")


def write_grid(path, spokes, radii, sequences, seed):
    rng = random.Random(seed)
    rings = len(radii)
    seqs = [mixed_order(spokes, rings, rng) for _ in range(sequences)]
    lines = ["%4d%4d%5d%4d" % (spokes, rings, spokes * rings, sequences),
             "".join("%5d" % r for r in radii)]
    for seq in seqs:
        lines += ["%5d%5d" % p for p in seq]
    Path(path).write_text("\n".join(lines) + "\n")


data = Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent / "data")
# Rings at 2, 3.5, 5.5 and 8 degrees for a test field of 8 degrees; the
# parafoveal grid adds a ring at 1 degree.
write_grid(data / "32@8x4.grd", 8, [20, 35, 55, 80], 4, 32)
write_grid(data / "40@8x5.grd", 8, [10, 20, 35, 55, 80], 4, 40)
