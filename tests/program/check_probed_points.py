#!/usr/bin/python3
"""Checks the raw point file of a relief probing run and its relief.

  check_probed_points.py VEKAR2 RELIEF Z0 AX AY

VEKAR2 holds fifteen little-endian floats (the probing settings as the run
left them) and one height per probed point, row 0 from the smaller to the
larger X, row 1 back, rows from the smaller Y up. The probed surface is the
plane z = Z0 + AX x + AY y (depths, Z growing downwards). Checked: the
counts are whole and the file holds exactly their heights; every height is
the plane's depth at its point within one motor step (0.01 mm); the lower
and upper Z are the lowest and highest heights; RELIEF (the 128-byte header
and 16-bit rows, the top row first) has the counts and equals the plane
within one Z unit, each row rising in X.

Exit 0 when everything holds, 1 with one line per fault (at most 20).
"""
import struct
import sys

import numpy as np


def main(argv):
    raw = np.fromfile(argv[1], dtype="<f4")
    relief = open(argv[2], "rb").read()
    z0, ax, ay = (float(v) for v in argv[3:6])
    faults = []
    if raw.size < 15:
        print("raw file shorter than its header")
        return 1
    v = raw[:15]
    cells, rows = v[10], v[11]
    if cells != int(cells) or rows != int(rows) or cells < 1 or rows < 1:
        print("counts not whole: %r %r" % (cells, rows))
        return 1
    cells, rows = int(cells), int(rows)
    heights = raw[15:]
    if heights.size != cells * rows:
        faults.append("%d heights for %d x %d points" % (heights.size, cells, rows))
        heights = np.resize(heights, cells * rows)
    grid = heights.reshape(rows, cells).astype(np.float64)
    grid[1::2] = grid[1::2, ::-1]  # odd rows were probed backwards
    x = min(v[0], v[3]) + v[6] * np.arange(cells)
    y = min(v[1], v[4]) + v[7] * np.arange(rows)
    plane = z0 + ax * x[np.newaxis, :] + ay * y[:, np.newaxis]
    bad = np.argwhere(np.abs(grid - plane) > 0.0101)
    for r, c in bad[:20]:
        faults.append("point (%g, %g): %g, the plane %g" % (x[c], y[r], grid[r, c], plane[r, c]))
    if abs(v[2] - min(0.0, grid.min())) > 1e-4 or abs(v[5] - max(0.0, grid.max())) > 1e-4:
        faults.append("Z range %g..%g, the heights %g..%g" % (v[2], v[5], grid.min(), grid.max()))
    if len(relief) < 128:
        faults.append("relief without header")
    else:
        (n_rows, n_cells) = struct.unpack_from("<HH", relief, 2)
        unit, ox, oy, oz = struct.unpack_from("<4f", relief, 18)
        comment = relief[65:65 + relief[64]]
        if (n_rows, n_cells) != (rows, cells):
            faults.append("relief %d x %d" % (n_rows, n_cells))
        elif comment != b"RelTast":
            faults.append("relief comment %r" % comment)
        else:
            cells16 = np.frombuffer(relief[128:], dtype="<i2")
            if cells16.size != rows * cells:
                faults.append("relief rows short")
            else:
                top_first = cells16.reshape(rows, cells)[::-1].astype(np.float64)
                heights16 = oz + unit * top_first
                rx = ox + v[6] * np.arange(cells)
                ry = oy + v[7] * np.arange(rows)
                want = z0 + ax * rx[np.newaxis, :] + ay * ry[:, np.newaxis]
                for r, c in np.argwhere(np.abs(heights16 - want) > unit + 0.0101)[:20]:
                    faults.append("relief (%g, %g): %g, the plane %g" % (rx[c], ry[r], heights16[r, c], want[r, c]))
    for f in faults[:20]:
        print(f)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
