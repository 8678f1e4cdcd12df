#!/usr/bin/python3
"""Recomputes reliefs along guide curves on axis-parallel rectangles with numpy.

  check_guide_curve.py RELIEF BEFORE X0 Y0 X1 Y1 CURVES N PROFILE CHOICE LOWER OFFSET
      RELIEF (16-bit, top row first) is BEFORE after one relief along the
      guide curves of the file CURVES (13-byte records, per curve a header
      and the four control points P0 C1 C2 P3 with their heights) on the
      rectangle X0 Y0 .. X1 Y1, merged by COPY with cell step 1 and no
      smoothing. Each curve is the cubic Bezier in x, y and z taken at N + 1
      points; a cell at (x, y) is computed at (x, y + OFFSET), the scan line
      it takes. a is the distance to the nearest side; b and z the distance
      and height of the nearest point of a curve (its first point, the feet
      on its pieces, else a piece's end point); c = a + b and the blend is
      PROFILE 0: z a / c, 1: z (1 - (b / c)^2), 2: z (3e^2 - 2e^3), e = a / c
      (0 for c = 0). CHOICE 1 blends the nearest point of all curves, CHOICE
      2 takes the greatest blend over the curves and at least 0. Cells
      inside by more than one cell must match round((z + LOWER) / Z unit)
      within one unit, cells outside by more than one cell must be as in
      BEFORE.

Several checks may follow each other, separated by "--". Exit 0 when all
match, 1 with a line per failed check.
"""
import sys

import numpy as np

from rect_relief import VECTOR, rect_failure, relief, run_checks, scan_grid, side_distance


def expand(control, n):
    """The n + 1 points of the Bezier curve of four control points (x, y, z)."""
    t = np.arange(n + 1) / n
    u = 1 - t
    w = np.stack([u ** 3, 3 * t * u ** 2, 3 * t ** 2 * u, t ** 3], axis=1)
    return w @ control


def nearest_on_curve(points, qx, qy):
    """Squared distance and height of the nearest point of one curve."""
    best = (qx - points[0, 0]) ** 2 + (qy - points[0, 1]) ** 2
    z = np.full_like(qx, points[0, 2])
    for k in range(1, len(points)):
        (ax, ay, az), (bx, by, bz) = points[k - 1], points[k]
        vx, vy = bx - ax, by - ay
        vv = vx * vx + vy * vy
        if vv > 0:
            f = ((qx - ax) * vx + (qy - ay) * vy) / vv
            on = (f >= 0) & (f <= 1)
        else:
            f, on = np.zeros_like(qx), np.zeros_like(qx, dtype=bool)
        cx, cy = np.where(on, ax + f * vx, bx), np.where(on, ay + f * vy, by)
        cz = np.where(on, az + f * (bz - az), bz)
        d = (cx - qx) ** 2 + (cy - qy) ** 2
        take = d < best
        best, z = np.where(take, d, best), np.where(take, cz, z)
    return best, z


def blend(a, b, z, profile):
    c = a + b
    with np.errstate(divide="ignore", invalid="ignore"):
        if profile == 1:
            v = z * (1 - (b / c) ** 2)
        elif profile == 2:
            e = a / c
            v = z * (3 * e ** 2 - 2 * e ** 3)
        else:
            v = np.where(a > 0, z * a / c, 0.0)
    return np.where(c == 0, 0.0, v)


def check(args):
    name, before_name = args[0], args[1]
    x0, y0, x1, y1 = map(float, args[2:6])
    records = np.fromfile(args[6], VECTOR)
    n, profile, choice = int(args[7]), int(args[8]), int(args[9])
    lower, offset = float(args[10]), float(args[11])
    h, cells = relief(name)
    _, before = relief(before_name)
    cols, rows, X, _, QY = scan_grid(h, offset)
    a = side_distance(X, QY, x0, y0, x1, y1)
    curves = [
        expand(np.array([[r["x"], r["y"], r["z"]] for r in records[i + 1 : i + 5]], dtype=float), n)
        for i in range(0, len(records) - 4, 5)
    ]
    if choice == 2:
        z = np.zeros_like(X)
        for points in curves:
            d, cz = nearest_on_curve(points, X, QY)
            z = np.maximum(z, blend(a, np.sqrt(d), cz, profile))
    elif curves:
        best, cz = np.full_like(X, np.inf), np.zeros_like(X)
        for points in curves:
            d, hz = nearest_on_curve(points, X, QY)
            take = d < best
            best, cz = np.where(take, d, best), np.where(take, hz, cz)
        z = blend(a, np.sqrt(best), cz, profile)
    else:
        z = np.zeros_like(X)
    want = np.rint((z + lower) / h["zu"]).astype(np.int64)
    return rect_failure(name, h, cells, before, want, (x0, y0, x1, y1), cols, rows)


if __name__ == "__main__":
    sys.exit(run_checks(sys.argv[1:], check))
