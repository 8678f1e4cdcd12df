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


def relief(name):
    raw = open(name, "rb").read(128)
    u2 = lambda off: int(np.frombuffer(raw, "<u2", 1, off)[0])
    f4 = lambda off: float(np.frombuffer(raw, "<f4", 1, off)[0])
    h = dict(rows=u2(2), cols=u2(4), sx=f4(10), sy=f4(14), zu=f4(18), ox=f4(22), oy=f4(26))
    cells = np.fromfile(name, "<i2", offset=128)[: h["rows"] * h["cols"]]
    return h, cells.reshape(h["rows"], h["cols"])[::-1].astype(np.int64)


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
    cols = h["ox"] + np.arange(h["cols"]) * h["sx"]
    rows = h["oy"] + np.arange(h["rows"]) * h["sy"]
    X, Y = np.meshgrid(cols, rows)
    QY = Y + offset
    d = np.minimum(np.minimum(X - x0, x1 - X), np.minimum(QY - y0, y1 - QY))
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
    inside = (X > x0 + h["sx"]) & (X < x1 - h["sx"]) & (Y > y0 + h["sy"]) & (Y < y1 - h["sy"])
    outside = (X < x0 - h["sx"]) | (X > x1 + h["sx"]) | (Y < y0 - h["sy"]) | (Y > y1 + h["sy"])
    bad = inside & (np.abs(cells - want) > 1)
    moved = outside & (cells != before)
    if bad.any() or moved.any() or inside.sum() < 100:
        r, c = np.argwhere(bad | moved)[0] if (bad | moved).any() else (0, 0)
        return "%s: %d inside cells differ, %d outside changed; first at x %g y %g: %d, want %d" % (
            name, bad.sum(), moved.sum(), cols[c], rows[r], cells[r, c], want[r, c])
    return None


def main(argv):
    checks, current = [], []
    for a in argv:
        if a == "--":
            checks.append(current)
            current = []
        else:
            current.append(a)
    checks.append(current)
    failures = [f for f in (check(c) for c in checks) if f]
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
