#!/usr/bin/python3
"""Recomputes mirror surfaces on axis-parallel rectangles with numpy.

  check_mirror.py rect RELIEF BEFORE PROFILE X0 Y0 X1 Y1 DIRECTION AX AY TX TY LOWER
      RELIEF (16-bit, top row first) is BEFORE after one mirror surface on
      the rectangle X0 Y0 .. X1 Y1, merged by COPY. PROFILE is the cross
      section (13-byte records: distance, height). Every span of a row runs
      from X0 to X1, every span of a column from Y0 to Y1; for a point v from
      the first end and u from the other of a span of half length h, with
      apex a and tilt t: o = h(1 + a), m = h(1 - a), w = v/o (v <= o) or u/m,
      A = t - (t - 1) v/h, z = A x profile(L w) (L the profile's length, its
      end height from w = 1 on). Rows: R = round((z + LOWER)/Z unit);
      columns: C likewise; direction 1 gives R, 2 gives C, 0 gives
      round(sqrt(C x R)). Cells inside by more than one cell must match within
      one unit, cells outside by more than one cell must be as in BEFORE.

Several checks may follow each other, separated by "--". Exit 0 when all
match, 1 with a line per failed check.
"""
import sys

import numpy as np

from rect_relief import VECTOR, relief, split_checks


def profile_of(name):
    records = np.fromfile(name, VECTOR)
    records = records[records["type"] < 135]
    x = records["x"].astype(np.float64)
    y = records["y"].astype(np.float64)
    x[0] = 0
    return x, y


def along(px, py, v, u, half, apex, tilt):
    o = half * (1 + apex)
    m = half * (1 - apex)
    w = np.where(v <= o, v / o, u / m)
    a = tilt - (tilt - 1) * v / half
    length = px[-1]
    z = np.where(w >= 1, py[-1], np.interp(np.clip(w, 0, 1) * length, px, py))
    return a * z


def rect(argv):
    h, got = relief(argv[0])
    _, before = relief(argv[1])
    px, py = profile_of(argv[2])
    x0, y0, x1, y1 = (float(v) for v in argv[3:7])
    direction = int(argv[7])
    ax, ay, tx, ty, lower = (float(v) for v in argv[8:13])
    jj, ii = np.mgrid[0: h["rows"], 0: h["cols"]]
    x = h["ox"] + ii * h["sx"]
    y = h["oy"] + jj * h["sy"]
    zu = h["zu"]
    r = np.rint((along(px, py, np.abs(x - x0), np.abs(x - x1), (x1 - x0) / 2, ax, tx) + lower) / zu)
    c = np.rint((along(px, py, np.abs(y - y0), np.abs(y - y1), (y1 - y0) / 2, ay, ty) + lower) / zu)
    want = r if direction == 1 else c if direction == 2 else np.rint(np.sqrt(np.maximum(c, 0) * r))
    inside = (x > x0 + h["sx"]) & (x < x1 - h["sx"]) & (y > y0 + h["sy"]) & (y < y1 - h["sy"])
    outside = (x < x0 - h["sx"]) | (x > x1 + h["sx"]) | (y < y0 - h["sy"]) | (y > y1 + h["sy"])
    bad = inside & (np.abs(got - want) > 1)
    moved = outside & (got != before)
    if bad.any() or moved.any() or inside.sum() < 20:
        spots = np.argwhere(bad)[:6]
        print("rect", argv[7:], "inside off:", int(bad.sum()), "of", int(inside.sum()),
              [(int(a), int(b), int(got[a, b]), int(want[a, b])) for a, b in spots],
              "outside changed:", int(moved.sum()))
        return False
    return True


def main(argv):
    ok = True
    for check in split_checks(argv[1:]):
        if check:
            if check[0] != "rect":
                print("unknown check", check[0])
                return 2
            ok = rect(check[1:]) and ok
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
