#!/usr/bin/python3
"""Fixture and checks of the relief pointing session (101 x 51 cells of 1 mm).

  check_relief_pointing.py fixture CELLS
      writes the cells (row 0 the top row, 16-bit little-endian):
      0 everywhere; row 10 holds 100 at column 10 and 600 at column 60;
      row 30 holds 300 at column 5, 500 at columns 20 .. 24 and 200 at
      columns 30 .. 34; a disc of 800 (radius sqrt 70 cells: no tip of a
      single cell, which the outline's rounding would blur) round column
      75, row 35 inside a ring of 700 (radius up to sqrt 110).
  check_relief_pointing.py ramp RELIEF BACKUP CELLS
      BACKUP is the fixture; RELIEF differs from it only in the 49 cells
      between columns 10 and 60 of row 10, which rise 110 .. 590.
  check_relief_pointing.py raise RELIEF BEFORE FIRST LAST [ramp]
      RELIEF differs from BEFORE only in row 30, where the cells of columns
      FIRST .. LAST below 300 became 300 and the others stayed (and, with
      "ramp", in the ramp of row 10).
  check_relief_pointing.py contours VEKTOR RELIEF LEVEL
      the closed contours of VEKTOR (13-byte records) hold, by shapely,
      exactly the cell centres whose cells are at or above LEVEL.

Exit 0 when everything holds, 1 with one line per difference.
"""
import struct
import sys

import numpy as np

ROWS, COLS = 51, 101


def fixture():
    cells = np.zeros((ROWS, COLS), dtype="<i2")
    cells[10, 10] = 100
    cells[10, 60] = 600
    cells[30, 5] = 300
    cells[30, 20:25] = 500
    cells[30, 30:35] = 200
    r, c = np.mgrid[0:ROWS, 0:COLS]
    d2 = (r - 35) ** 2 + (c - 75) ** 2
    cells[d2 <= 110] = 700
    cells[d2 <= 70] = 800
    return cells


def relief(name):
    raw = open(name, "rb").read()
    rows, cols = struct.unpack_from("<HH", raw, 2)
    return np.frombuffer(raw[128:128 + 2 * rows * cols], "<i2").reshape(rows, cols)


def ramp(args):
    after, before = relief(args[0]), relief(args[1])
    bad = []
    if not np.array_equal(before, fixture()):
        bad.append("the backup is not the fixture")
    expected = before.copy()
    expected[10, 11:60] = 110 + 10 * np.arange(49)
    for r, c in zip(*np.nonzero(after != expected)):
        bad.append("cell %d,%d: %d, expected %d" % (c, r, after[r, c], expected[r, c]))
    return bad


def raise_row(args):
    after, before = relief(args[0]), relief(args[1])
    first, last = int(args[2]), int(args[3])
    expected = before.copy()
    if args[4:5] == ["ramp"]:
        expected[10, 11:60] = 110 + 10 * np.arange(49)
    row = expected[30, first:last + 1]
    row[row < 300] = 300
    bad = ["cell %d,%d: %d, expected %d" % (c, r, after[r, c], expected[r, c])
           for r, c in zip(*np.nonzero(after != expected))]
    if not np.any(after[30] == 500):
        bad.append("the higher cells of row 30 were lowered")
    return bad


def contours(args):
    from shapely.geometry import Point, Polygon
    raw = open(args[0], "rb").read()
    cells = relief(args[1])
    level = int(args[2])
    rings, ring = [], None
    for at in range(0, len(raw) - 12, 13):
        kind, x, y, _ = struct.unpack_from("<Bfff", raw, at)
        if kind == 11:
            ring = [(x, y)]
            rings.append(ring)
        elif ring is not None and kind in (10, 12, 13, 14, 15, 16):
            ring.append((x, y))
    bad = []
    polygons = []
    for ring in rings:
        if len(ring) < 4 or np.hypot(ring[0][0] - ring[-1][0], ring[0][1] - ring[-1][1]) > 1e-3:
            bad.append("a contour of %d points is not closed" % len(ring))
            continue
        polygons.append(Polygon(ring))
    if not polygons:
        bad.append("no contour")
    for r in range(cells.shape[0]):
        for c in range(cells.shape[1]):
            centre = Point(c, cells.shape[0] - 1 - r)
            inside = sum(p.contains(centre) for p in polygons) % 2 == 1
            if inside != (cells[r, c] >= level):
                bad.append("cell %d,%d (%d) is %s" % (c, r, cells[r, c], "inside" if inside else "outside"))
    return bad


def main(args):
    if args[:1] == ["fixture"]:
        fixture().tofile(args[1])
        return 0
    checks = {"ramp": ramp, "raise": raise_row, "contours": contours}
    if not args or args[0] not in checks:
        print(__doc__)
        return 2
    bad = checks[args[0]](args[1:])
    for line in bad[:40]:
        print(line)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
