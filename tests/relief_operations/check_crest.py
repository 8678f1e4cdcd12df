#!/usr/bin/python3
"""Recomputes crest surfaces on axis-parallel rectangles with numpy.

  check_crest.py RELIEF BEFORE X0 Y0 X1 Y1 CREST DMODE P LOWER OFFSET
      RELIEF (16-bit, top row first) is BEFORE after one crest surface of a
      chamfer of height P without flat run on the rectangle X0 Y0 .. X1 Y1,
      merged by COPY. CREST is the crest file (13-byte records, z the height
      factor). A cell at (x, y) is computed at (x, y + OFFSET), the scan
      line it takes. G is the nearest crest point (z along its segment);
      DMODE 1: E the rectangle's crossing nearest to Q on the line through Q
      and G, d1 = |QE|, d2 = |GE|; DMODE 2: d1 the distance to the nearest
      side, d2 = |GQ| + d1. z = P min(d1 / d2, 1) G.z (0 for d2 <= 0).
      Cells inside by more than one cell must match round((z + LOWER) / Z
      unit) within one unit, cells outside by more than one cell must be as
      in BEFORE.

Several checks may follow each other, separated by "--". Exit 0 when all
match, 1 with a line per failed check.
"""
import sys

import numpy as np

from rect_relief import VECTOR, rect_failure, relief, run_checks, scan_grid, side_distance


def nearest_crest(crest, qx, qy):
    """G for every query point: x, y and z along the polyline (starts as points)."""
    px, py, pz = crest["x"].astype(float), crest["y"].astype(float), crest["z"].astype(float)
    best = (qx - px[0]) ** 2 + (qy - py[0]) ** 2
    gx, gy, gz = np.full_like(qx, px[0]), np.full_like(qx, py[0]), np.full_like(qx, pz[0])
    for i in range(1, len(crest)):
        vx, vy = px[i] - px[i - 1], py[i] - py[i - 1]
        vv = vx * vx + vy * vy
        if crest["type"][i] == 11:
            cx, cy, cz = np.full_like(qx, px[i]), np.full_like(qx, py[i]), np.full_like(qx, pz[i])
        elif vv == 0:
            continue
        else:
            t = ((qx - px[i - 1]) * vx + (qy - py[i - 1]) * vy) / vv
            on = (t >= 0) & (t <= 1)
            cx = np.where(on, px[i - 1] + t * vx, px[i])
            cy = np.where(on, py[i - 1] + t * vy, py[i])
            cz = np.where(on, pz[i - 1] + t * (pz[i] - pz[i - 1]), pz[i])
        d = (cx - qx) ** 2 + (cy - qy) ** 2
        take = d < best
        best = np.where(take, d, best)
        gx, gy, gz = np.where(take, cx, gx), np.where(take, cy, gy), np.where(take, cz, gz)
    return gx, gy, gz


def line_edge(qx, qy, gx, gy, x0, y0, x1, y1):
    """The rectangle's crossing nearest to Q on the line through Q and G."""
    ux, uy = gx - qx, gy - qy
    best = np.full_like(qx, np.inf)
    ex, ey = np.full_like(qx, -10000.0), np.zeros_like(qx)
    with np.errstate(divide="ignore", invalid="ignore"):
        for side in (x0, x1):
            s = (side - qx) / ux
            y = qy + s * uy
            ok = np.isfinite(s) & (y >= y0) & (y <= y1)
            d = np.where(ok, (s * ux) ** 2 + (s * uy) ** 2, np.inf)
            take = d < best
            best, ex, ey = np.where(take, d, best), np.where(take, side, ex), np.where(take, y, ey)
        for side in (y0, y1):
            s = (side - qy) / uy
            x = qx + s * ux
            ok = np.isfinite(s) & (x >= x0) & (x <= x1)
            d = np.where(ok, (s * ux) ** 2 + (s * uy) ** 2, np.inf)
            take = d < best
            best, ex, ey = np.where(take, d, best), np.where(take, x, ex), np.where(take, side, ey)
    return ex, ey


def check(args):
    name, before_name = args[0], args[1]
    x0, y0, x1, y1 = map(float, args[2:6])
    crest = np.fromfile(args[6], VECTOR)
    dmode, p, lower, offset = int(args[7]), float(args[8]), float(args[9]), float(args[10])
    h, cells = relief(name)
    _, before = relief(before_name)
    cols, rows, X, _, QY = scan_grid(h, offset)
    gx, gy, gz = nearest_crest(crest, X, QY)
    if dmode == 1:
        ex, ey = line_edge(X, QY, gx, gy, x0, y0, x1, y1)
        d1 = np.hypot(X - ex, QY - ey)
        d2 = np.hypot(gx - ex, gy - ey)
    else:
        d1 = side_distance(X, QY, x0, y0, x1, y1)
        d2 = np.hypot(gx - X, gy - QY) + d1
    with np.errstate(divide="ignore", invalid="ignore"):
        f = np.where(d2 > 0, np.minimum(d1 / d2, 1.0), 0.0)
    z = np.where(d2 > 0, p * f * gz, 0.0)
    want = np.rint((z + lower) / h["zu"]).astype(np.int64)
    return rect_failure(name, h, cells, before, want, (x0, y0, x1, y1), cols, rows)


if __name__ == "__main__":
    sys.exit(run_checks(sys.argv[1:], check))
