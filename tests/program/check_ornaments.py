#!/usr/bin/python3
"""Checks the relief of an ornament session with numpy.

  check_ornaments.py RELIEF LIST SIZE
      RELIEF is the 16-bit relief (every cell 0 before) after ornaments of
      shape 1 (the elliptic cap at its size in both directions, a dome
      SIZE - 0.001 high) added at the single-point objects of LIST (13-byte
      records: a type-11 and a type-10 record at each point). Every cell
      may be one Z unit off (rounding). Prints "points P raised R".

Exit 0 when everything matches, 1 with one line per difference (at most 20).
"""
import os
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "relief_operations"))
import check_cylinder  # noqa: E402

VECTOR = np.dtype([("type", "u1"), ("x", "<f4"), ("y", "<f4"), ("z", "<f4")])


def main(argv):
    if len(argv) != 4:
        print(__doc__)
        return 2
    h, after = check_cylinder.grid(argv[1])
    records = np.fromfile(argv[2], dtype=VECTOR)
    points = [(float(r["x"]), float(r["y"])) for r in records if r["type"] == 11]
    size = float(argv[3])
    r = size
    z = min(size - 0.001, r - 0.0002)
    c = r - z
    x, y = check_cylinder.cell_centres(h)
    total = np.zeros(x.shape)
    for px, py in points:
        d2 = (x - px) ** 2 + (y - py) ** 2
        cap = np.where(d2 < r * r, np.sqrt(np.maximum(r * r - d2, 0)) - c, 0.0)
        total += np.where(cap > 0, np.round(cap / h["zunit"]), 0)
    bad = ["cell %d %d: %d, expected %d" % (col, h["rows"] - 1 - row, after[row, col], total[row, col])
           for (row, col) in np.argwhere(np.abs(after - total) > 1)]
    for line in bad[:20]:
        print(line)
    print("points %d raised %d" % (len(points), int(np.count_nonzero(after > 0))))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
