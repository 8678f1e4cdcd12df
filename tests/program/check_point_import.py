#!/usr/bin/env python3
"""Checks of the point and line imports into the relief.

lines VECTORS RELIEF COMMENT: every point (type 12) of the vector file is
found in the cell under it at (highest point depth - its depth), within one
Z unit; the relief's comment is COMMENT (DOS code page 850).
dxfpoints DXF VECTORS: writes a DXF (R12, ezdxf) of support points on a 2 mm
grid, 6 x 4, z = -(1 + 0.1 column + 0.05 row), and VECTORS, the points as
the import must find them (type 12, depth -z)."""
import os
import sys

import numpy as np

VEC = np.dtype([("type", "u1"), ("x", "<f4"), ("y", "<f4"), ("z", "<f4")])


def read_relief(path):
    b = open(path, "rb").read()
    rows, cols = (int(v) for v in np.frombuffer(b, "<u2", 2, 2))
    sx, sy, unit, ox, oy, oz = (float(v) for v in np.frombuffer(b, "<f4", 6, 10))
    comment = b[64 + 1:64 + 1 + b[64]].decode("cp850") if len(b) > 64 else ""
    cells = np.frombuffer(b, "<i2", rows * cols, 128).reshape(rows, cols)[::-1].astype(np.int64)
    return sx, sy, unit, ox, oy, comment, cells


def check_lines(vectors, relief, comment):
    sx, sy, unit, ox, oy, got, cells = read_relief(relief)
    failures = []
    if got != comment:
        failures.append(f"comment {got!r}, expected {comment!r}")
    recs = np.fromfile(vectors, VEC)
    points = recs[recs["type"] == 12]
    if len(points) == 0:
        failures.append("no points")
    top = float(points["z"].max()) if len(points) else 0.0
    for p in points:
        col = int(round((float(p["x"]) - ox) / sx))
        row = int(round((float(p["y"]) - oy) / sy))
        want = top - float(p["z"])
        have = float(cells[row, col]) * unit
        if abs(have - want) > unit * 1.01:
            failures.append(f"point ({p['x']}, {p['y']}, {p['z']}): cell {have:.4f}, expected {want:.4f}")
    if failures:
        print("\n".join(failures))
        return 1
    return 0


def write_dxf_points(dxf, vectors):
    import ezdxf

    doc = ezdxf.new("R12")
    msp = doc.modelspace()
    recs = []
    for row in range(4):
        for col in range(6):
            z = -(1 + 0.1 * col + 0.05 * row)
            msp.add_point((2.0 * col, 2.0 * row, z))
            recs.append((12, 2.0 * col, 2.0 * row, -z))
    doc.saveas(dxf)
    np.array(recs, dtype=VEC).tofile(vectors)
    return 0


def main(argv):
    if len(argv) == 4 and argv[1] == "dxfpoints":
        return write_dxf_points(argv[2], argv[3])
    if len(argv) == 5 and argv[1] == "lines":
        return check_lines(argv[2], argv[3], os.fsencode(argv[4]).decode("cp850"))
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
