#!/usr/bin/python3
"""Checks a relief against the hemisphere of radius 20 about the origin:

    check_hemisphere.py RELIEF ROWS COLS STEPX STEPY ZUNIT ORIGINX ORIGINY ORIGINZ

Every cell within radius 18 must lie within one cell's slope of the sphere
(plus the sag of the flat facets); prints the worst cell otherwise."""
import sys

import numpy as np


def main():
    name = sys.argv[1]
    rows, cols = int(sys.argv[2]), int(sys.argv[3])
    sx, sy, zu, ox, oy, oz = (float(v) for v in sys.argv[4:10])
    cells = np.fromfile(name, dtype="<i2", offset=128)
    if cells.size != rows * cols:
        print("cells %d, header says %d" % (cells.size, rows * cols))
        return 1
    cells = cells.reshape(rows, cols)
    x = ox + np.arange(cols) * sx
    y = oy + (rows - 1 - np.arange(rows)) * sy        # file row 0 at the highest Y
    xx, yy = np.meshgrid(x, y)
    rr = np.hypot(xx, yy)
    inside = rr <= 18.0
    if inside.sum() < 50:
        print("only %d cells inside" % inside.sum())
        return 1
    z = cells * zu + oz
    sphere = np.sqrt(np.maximum(400.0 - rr ** 2, 0))
    slope = rr / np.maximum(sphere, 1e-6)
    # one cell's slope, the sag of the flat facets (a sector of 7.5 degrees) and
    # one Z unit
    allowed = slope * max(sx, sy) + 20 * (1 - np.cos(np.pi / 24)) + zu
    bad = inside & (np.abs(z - sphere) > allowed)
    if bad.any():
        i = np.argwhere(bad)[0]
        print("cell %s: z %.4f sphere %.4f allowed %.4f (%d bad)" % (tuple(i), z[tuple(i)], sphere[tuple(i)],
                                                                  allowed[tuple(i)], bad.sum()))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
