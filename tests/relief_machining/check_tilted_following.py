#!/usr/bin/python3
"""Checks tilted relief-following paths over a plane relief with numpy and scipy.

  check_tilted_following.py CASES
      CASES holds one line per path file:
        RELIEF OUT FILTER OFFSET_A OFFSET_B UPPER_A LOWER_A UPPER_B LOWER_B RADIUS DEPTH ALONG
      RELIEF is a 16-bit relief file whose cells lie on a plane; OUT the
      tilted path of one contour of line points (no dead band). The plane is
      fitted by least squares; the smoothing of FILTER scales its slope by
      the tap sum over the divisor. What must hold:
        - every point record (types 11, 12) follows an angle record (131, z 0);
        - moves (type 11) carry angles 0 and z 0;
        - every other angle record is the plane's tilt: aB = arctan(Z unit x
          -slope X x scale) + OFFSET_B, aA alike from the slope along Y, each
          limited by its upper, then its lower limit (within 1e-4 rad);
        - the contact (third point) lies at the relief depth that scipy's
          map_coordinates (order 1) finds there, within 1e-4 mm; the move and
          the approach point before it lie RADIUS along the tilted axis above
          it; the point after it is DEPTH below it along the axis (ALONG 1)
          or straight down;
        - the last two points are the approach point above the path's end
          and the move there; the point before them lies DEPTH below the
          relief depth scipy finds at the end.
Prints "ok N" (N files checked), or one line per difference and exit 1.
"""
import sys

import numpy as np
from scipy import ndimage

RECORD = np.dtype([("t", "u1"), ("x", "<f4"), ("y", "<f4"), ("z", "<f4")])
TAPS = {0: ([1.0], 1.0), 1: ([0.213, 0.7, 1, 0.7, 0.213], 1.913), 2: ([0.123, 0.443, 0.815, 1, 0.815, 0.443, 0.123], 2.381)}
TOL_ANGLE = 1e-4
TOL_MM = 1e-4


def read_relief(name):
    raw = open(name, "rb").read()
    rows = int(np.frombuffer(raw, "<u2", 1, 2)[0])
    cols = int(np.frombuffer(raw, "<u2", 1, 4)[0])
    highest = int(np.frombuffer(raw, "<i2", 1, 8)[0])
    step_x, step_y, z_unit, origin_x, origin_y = (float(v) for v in np.frombuffer(raw, "<f4", 5, 10))
    cells = np.frombuffer(raw, "<i2", rows * cols, 128).reshape(rows, cols).astype(np.float64)
    return dict(cells=cells, highest=highest, sx=step_x, sy=step_y, zu=z_unit, ox=origin_x, oy=origin_y)


def depth_at(rel, x, y):
    # File row 0 is the highest y: flip so that the row index grows with y.
    grid = (rel["highest"] - rel["cells"][::-1, :]) * rel["zu"]
    u = (x - rel["ox"]) / rel["sx"]
    v = (y - rel["oy"]) / rel["sy"]
    return float(ndimage.map_coordinates(grid, [[v], [u]], order=1, mode="nearest")[0])


def plane_tilts(rel, kind, off_a, off_b, up_a, lo_a, up_b, lo_b):
    rows, cols = rel["cells"].shape
    ys = rel["oy"] + (rows - 1 - np.arange(rows)) * rel["sy"]
    xs = rel["ox"] + np.arange(cols) * rel["sx"]
    gx, gy = np.meshgrid(xs, ys)
    design = np.column_stack([np.ones(gx.size), gx.ravel(), gy.ravel()])
    (_, slope_x, slope_y), *_ = np.linalg.lstsq(design, rel["cells"].ravel(), rcond=None)
    taps, divisor = TAPS[kind]
    scale = sum(taps) / divisor
    a_b = np.arctan(rel["zu"] * -slope_x * scale) + off_b
    a_a = np.arctan(rel["zu"] * -slope_y * scale) + off_a
    a_b = max(min(a_b, up_b), lo_b)
    a_a = max(min(a_a, up_a), lo_a)
    return a_a, a_b


def check(line):
    words = line.split()
    rel = read_relief(words[0])
    recs = np.fromfile(words[1], dtype=RECORD)
    kind = int(words[2])
    off_a, off_b, up_a, lo_a, up_b, lo_b, radius, depth = (float(w) for w in words[3:11])
    along = words[11] == "1"
    name = words[1]
    errors = []
    a_a, a_b = plane_tilts(rel, kind, off_a, off_b, up_a, lo_a, up_b, lo_b)
    points = []  # (type, x, y, z, aA, aB)
    for i, r in enumerate(recs):
        if r["t"] in (11, 12):
            if i == 0 or recs[i - 1]["t"] != 131 or recs[i - 1]["z"] != 0:
                errors.append(f"{name}: record {i} (type {r['t']}) follows no angle record")
                continue
            a = recs[i - 1]
            points.append((int(r["t"]), float(r["x"]), float(r["y"]), float(r["z"]), float(a["x"]), float(a["y"])))
    if len(points) < 6:
        return errors + [f"{name}: {len(points)} points, want at least 6"]
    for k, p in enumerate(points):
        if p[0] == 11:
            if p[3] != 0 or p[4] != 0 or p[5] != 0:
                errors.append(f"{name}: move {k} {p} carries angles or depth")
        elif abs(p[4] - a_a) > TOL_ANGLE or abs(p[5] - a_b) > TOL_ANGLE:
            errors.append(f"{name}: point {k} angles ({p[4]:.6f}, {p[5]:.6f}), numpy ({a_a:.6f}, {a_b:.6f})")

    def above(x, y, d):  # the approach point above a contact
        return (x + radius * np.sin(a_b), y + radius * np.sin(a_a), d - radius * np.cos(a_b) * np.cos(a_a))

    def below(x, y, d):  # the engraving point at a contact
        if along:
            return (x - depth * np.sin(a_b), y - depth * np.sin(a_a), d + depth * np.cos(a_b) * np.cos(a_a))
        return (x, y, d + depth)

    def near(got, want, what):
        if max(abs(g - w) for g, w in zip(got, want)) > TOL_MM:
            errors.append(f"{name}: {what} {tuple(round(g, 5) for g in got)}, numpy {tuple(round(w, 5) for w in want)}")

    move, approach, contact, plunge = points[0], points[1], points[2], points[3]
    cx, cy = contact[1], contact[2]
    d = depth_at(rel, cx, cy)
    near(contact[1:4], (cx, cy, d), "contact")
    up = above(cx, cy, d)
    near(approach[1:4], up, "approach")
    near(move[1:4], (up[0], up[1], 0), "entry move")
    near(plunge[1:4], below(cx, cy, d), "plunge")
    retract, leave, last = points[-2], points[-1], points[-3]
    if leave[0] != 11 or retract[0] != 12:
        errors.append(f"{name}: the path does not end with the approach point and a move")
    ex = retract[1] - radius * np.sin(a_b)
    ey = retract[2] - radius * np.sin(a_a)
    de = depth_at(rel, ex, ey)
    near(retract[1:4], above(ex, ey, de), "retract")
    near(leave[1:4], (retract[1], retract[2], 0), "leaving move")
    near(last[1:4], below(ex, ey, de), "last point")
    return errors


def main():
    errors = []
    lines = [l for l in open(sys.argv[1]).read().splitlines() if l.strip()]
    for line in lines:
        errors += check(line)
    if errors:
        print("\n".join(errors))
        return 1
    print(f"ok {len(lines)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
