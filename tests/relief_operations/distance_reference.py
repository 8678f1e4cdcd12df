#!/usr/bin/env python3
"""The nearest-distance relief of an axis-parallel square, with numpy.

usage: distance_reference.py GRID ROWS COLS STEPX STEPY OX OY ZUNIT
                             X0 Y0 X1 Y1 L S HE D SLOPE
GRID: the work cells as int16, grid order (row 0 at origin Y). The profile
is h(d) = SLOPE x d at its table's steps (entry trunc(d / S)), HE from L on.
Every cell whose centre lies inside the square by more than half a cell
must hold round((h(d) + D) / ZUNIT) within one unit, d its exact distance
to the square; every cell outside it by more than half a cell must be empty."""
import sys

import numpy as np

a = sys.argv[1:]
rows, cols = int(a[1]), int(a[2])
sx, sy, ox, oy, zu, x0, y0, x1, y1, length, step, he, d_off, slope = (float(v) for v in a[3:17])
grid = np.fromfile(a[0], "<i2").reshape(rows, cols).astype(np.int64)
jj, ii = np.mgrid[0:rows, 0:cols]
x = ox + ii * sx
y = oy + jj * sy
inside = (x > x0 + sx / 2) & (x < x1 - sx / 2) & (y > y0 + sy / 2) & (y < y1 - sy / 2)
outside = (x < x0 - sx / 2) | (x > x1 + sx / 2) | (y < y0 - sy / 2) | (y > y1 + sy / 2)
d = np.minimum.reduce([x - x0, x1 - x, y - y0, y1 - y])
h = np.where(d >= length, he, slope * np.trunc(d / step) * step)
want = np.rint((h + d_off) / zu)
bad_in = inside & (np.abs(grid - want) > 1)
bad_out = outside & (grid != -32767)
if inside.sum() < 100 or (inside & (d >= length)).sum() < 10:
    print("the square holds too few cells to tell:", int(inside.sum()))
    sys.exit(1)
if bad_in.any() or bad_out.any():
    print("inside off:", int(bad_in.sum()), [(int(r), int(c), int(grid[r, c]), int(want[r, c]))
                                             for r, c in np.argwhere(bad_in)[:6]])
    print("outside written:", int(bad_out.sum()))
    sys.exit(1)
print("ok", int(inside.sum()), "cells, beyond L:", int((inside & (d >= length)).sum()))
