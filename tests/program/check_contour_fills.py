#!/usr/bin/python3
"""Checks the contour fills of the relief sessions with numpy.

  check_contour_fills.py profile RELIEF CURVE X0 Y0 X1 Y1
      RELIEF (16-bit, top row first) was one height everywhere before a
      profile relief in the rectangle X0 Y0 .. X1 Y1 was added to it; CURVE
      is the profile curve file (9-byte point or 13-byte vector records:
      distance, height; the editor's parameter records passed over).
      Every cell whose centre lies inside by more than half a cell must hold
      that height plus round(h(d) / Z unit) within one unit, h the curve at
      the cell's distance d from the rectangle's edge (its last height
      beyond its end); every cell outside by more than half a cell, up to
      4 mm from it, must still hold the height it had.
  check_contour_fills.py dome RELIEF CX CY R P
      RELIEF was one height everywhere before a mirror surface on the
      circle (CX, CY, R), both directions, apex 0, tilt 1, was added to it:
      the cell at the centre holds that height plus round(P / Z unit) within
      one unit, and the cells within R - 1 mm of the centre are mirrored
      about both axes through it within one unit (at the rim the radius
      profile stands nearly upright: the polygon of the drawn circle and
      the scan lines 0.1 cell above the centres move it by more).
  check_contour_fills.py smooth BEFORE AFTER I0 I1 J0 J1 RADIUS LEVEL
      AFTER is BEFORE with the cells of columns I0..I1 and rows J0..J1
      (grid order, row 0 at the origin's y) smoothed by the linear profile
      and merged by COPY: each becomes round(sum w h / sum w x LEVEL) over
      the region's cells within n - 1 of it, n = round(RADIUS / step X)
      (at least 1), w = (R - d) / R for d = |(di, dj)| x step X below
      R = RADIUS, else 0 (one unit of slack for the profile table's steps);
      every other cell is as in BEFORE.

Several checks may follow each other, separated by "--". Exit 0 when
everything matches, 1 with a line per difference (at most 8).
"""
import sys

import numpy as np

POINT = np.dtype([("type", "u1"), ("x", "<f4"), ("y", "<f4")])
VECTOR = np.dtype([("type", "u1"), ("x", "<f4"), ("y", "<f4"), ("z", "<f4")])
FIRST_PARAMETER_TYPE = 135  # the editor's parameter records at the head
BAND = 4.0  # mm around the rectangle where nothing may change
RIM = 1.0  # mm inside the circle where the radius profile stands nearly upright


def curve_points(name):
    data = open(name, "rb").read()
    dtype = POINT if len(data) % VECTOR.itemsize != 0 else VECTOR
    records = np.frombuffer(data[: len(data) - len(data) % dtype.itemsize], dtype)
    return records[records["type"] < FIRST_PARAMETER_TYPE]


def relief(name):
    raw = open(name, "rb").read(128)
    u2 = lambda off: int(np.frombuffer(raw, "<u2", 1, off)[0])
    f4 = lambda off: float(np.frombuffer(raw, "<f4", 1, off)[0])
    h = dict(rows=u2(2), cols=u2(4), sx=f4(10), sy=f4(14), zu=f4(18), ox=f4(22), oy=f4(26))
    cells = np.fromfile(name, "<i2", offset=128)[: h["rows"] * h["cols"]]
    # grid order: row 0 at the origin's y
    grid = cells.reshape(h["rows"], h["cols"])[::-1].astype(np.int64)
    jj, ii = np.mgrid[0: h["rows"], 0: h["cols"]]
    return h, grid, h["ox"] + ii * h["sx"], h["oy"] + jj * h["sy"]


def report(what, bad, got, want):
    spots = np.argwhere(bad)
    if len(spots) == 0:
        return True
    print(what, int(bad.sum()), "cells off, e.g.",
          [(int(r), int(c), int(got[r, c]), int(want[r, c])) for r, c in spots[:8]])
    return False


def profile(argv):
    h, grid, x, y = relief(argv[0])
    curve = curve_points(argv[1])
    x0, y0, x1, y1 = (float(v) for v in argv[2:6])
    sx, sy = h["sx"], h["sy"]
    inside = (x > x0 + sx / 2) & (x < x1 - sx / 2) & (y > y0 + sy / 2) & (y < y1 - sy / 2)
    outside = (x < x0 - sx / 2) | (x > x1 + sx / 2) | (y < y0 - sy / 2) | (y > y1 + sy / 2)
    band = BAND
    outside &= (x > x0 - band) & (x < x1 + band) & (y > y0 - band) & (y < y1 + band)
    base = int(np.median(grid[outside]))
    d = np.minimum.reduce([x - x0, x1 - x, y - y0, y1 - y])
    cx = curve["x"].astype(np.float64)
    cy = curve["y"].astype(np.float64)
    cx[0] = 0  # the table starts at distance 0
    heights = np.interp(d, cx, cy)
    want = base + np.rint(heights / h["zu"])
    if inside.sum() < 100 or len(curve) < 2:
        print("too few cells or curve points to tell:", int(inside.sum()), len(curve))
        return False
    ok = report("inside:", inside & (np.abs(grid - want) > 1), grid, want)
    ok = report("outside:", outside & (grid != base), grid, np.full(grid.shape, base)) and ok
    if ok:
        print("profile ok:", int(inside.sum()), "cells")
    return ok


def dome(argv):
    h, grid, x, y = relief(argv[0])
    cx, cy, r, p = (float(v) for v in argv[1:5])
    ic = int(round((cx - h["ox"]) / h["sx"]))
    jc = int(round((cy - h["oy"]) / h["sy"]))
    n = int((r - RIM) / h["sx"])
    outside = (x - cx) ** 2 + (y - cy) ** 2 > (r + h["sx"]) ** 2
    base = int(np.median(grid[outside]))
    ok = True
    top = int(grid[jc, ic])
    want = base + int(round(p / h["zu"]))
    if abs(top - want) > 1:
        print("dome: the centre holds", top, "not", want)
        ok = False
    win = grid[jc - n: jc + n + 1, ic - n: ic + n + 1]
    jj, ii = np.mgrid[-n: n + 1, -n: n + 1]
    inside = ii * ii + jj * jj <= n * n
    for name, mirrored in (("about x", win[:, ::-1]), ("about y", win[::-1, :])):
        ok = report("dome " + name + ":", inside & (np.abs(win - mirrored) > 1), win, mirrored) and ok
    if ok:
        print("dome ok:", int(inside.sum()), "cells")
    return ok


def smooth(argv):
    h, before, _, _ = relief(argv[0])
    _, after, _, _ = relief(argv[1])
    i0, i1, j0, j1 = (int(v) for v in argv[2:6])
    radius, level = float(argv[6]), float(argv[7])
    sx = h["sx"]
    n = max(1, int(round(radius / sx)))
    di, dj = np.mgrid[-(n - 1): n, -(n - 1): n]
    d = np.sqrt(di * di + dj * dj) * sx
    w = np.where(d <= radius, (radius - d) / radius, 0.0)
    region = before[j0: j1 + 1, i0: i1 + 1].astype(np.float64)
    rows, cols = region.shape
    padded = np.zeros((rows + 2 * n, cols + 2 * n))
    mask = np.zeros_like(padded)
    padded[n: n + rows, n: n + cols] = region
    mask[n: n + rows, n: n + cols] = 1
    total = np.zeros_like(region)
    weight = np.zeros_like(region)
    for a in range(2 * n - 1):
        for b in range(2 * n - 1):
            if w[a, b] == 0:
                continue
            window = padded[a + 1: a + 1 + rows, b + 1: b + 1 + cols]
            inside = mask[a + 1: a + 1 + rows, b + 1: b + 1 + cols]
            total += w[a, b] * window * inside
            weight += w[a, b] * inside
    mean = np.where(weight > 0, total / np.where(weight > 0, weight, 1), region)
    want = before.copy()
    want[j0: j1 + 1, i0: i1 + 1] = np.rint(mean * level)
    ok = report("smooth:", np.abs(after - want) > 1, after, want)
    if ok:
        print("smooth ok:", rows * cols, "cells")
    return ok


CHECKS = {"profile": profile, "dome": dome, "smooth": smooth}


def main(argv):
    ok = True
    check = []
    for a in argv[1:] + ["--"]:
        if a != "--":
            check.append(a)
            continue
        if check:
            if check[0] not in CHECKS:
                print("unknown check", check[0])
                return 2
            ok = CHECKS[check[0]](check[1:]) and ok
        check = []
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
