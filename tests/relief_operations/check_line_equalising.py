#!/usr/bin/python3
"""Recomputes line equalising on axis-parallel rectangles with numpy.

  check_line_equalising.py RELIEF BEFORE X0 Y0 X1 Y1 SX SY EX EY HEIGHT TRANSITION OFFSET
      RELIEF (16-bit, top row first) is BEFORE after one line equalising on
      the rectangle X0 Y0 .. X1 Y1 towards the level line SX SY .. EX EY (a
      point when they coincide), merged by COPY with cell step 1. A cell at
      (x, y) is computed at (x, y + OFFSET), the scan line it takes. d is
      the distance to the nearest side, f the distance to the level line
      (perpendicular when the foot lies on it, else the nearer end), g =
      d + f and the height is HEIGHT times d / g (TRANSITION 0), 1 - (f /
      g)^2 (1) or 3m^2 - 2m^3 with m = d / g (2); 0 for g = 0. Cells inside
      by more than one cell must match round(z / Z unit) within one unit,
      cells outside by more than one cell must be as in BEFORE.

Several checks may follow each other, separated by "--". Exit 0 when all
match, 1 with a line per failed check.
"""
import sys

import numpy as np

from rect_relief import rect_failure, relief, run_checks, scan_grid, side_distance


def line_distance(qx, qy, ax, ay, bx, by):
    vx, vy = bx - ax, by - ay
    vv = vx * vx + vy * vy
    ends = np.minimum(np.hypot(ax - qx, ay - qy), np.hypot(bx - qx, by - qy))
    if vv == 0:
        return ends
    t = ((qx - ax) * vx + (qy - ay) * vy) / vv
    foot = np.hypot(ax + t * vx - qx, ay + t * vy - qy)
    return np.where((t >= 0) & (t <= 1), foot, ends)


def check(args):
    name, before_name = args[0], args[1]
    x0, y0, x1, y1, sx, sy, ex, ey, height = map(float, args[2:11])
    transition, offset = int(args[11]), float(args[12])
    h, cells = relief(name)
    _, before = relief(before_name)
    cols, rows, X, _, QY = scan_grid(h, offset)
    d = side_distance(X, QY, x0, y0, x1, y1)
    f = line_distance(X, QY, sx, sy, ex, ey)
    g = d + f
    with np.errstate(divide="ignore", invalid="ignore"):
        if transition == 1:
            z = height * (1 - (f / g) ** 2)
        elif transition == 2:
            m = d / g
            z = height * (3 * m ** 2 - 2 * m ** 3)
        else:
            z = np.where(d > 0, height * d / g, 0.0)
    z = np.where(g == 0, 0.0, z)
    want = np.rint(z / h["zu"]).astype(np.int64)
    return rect_failure(name, h, cells, before, want, (x0, y0, x1, y1), cols, rows)


if __name__ == "__main__":
    sys.exit(run_checks(sys.argv[1:], check))
