#!/usr/bin/env python3
"""Checks the depths of a path file projected onto a several-radii body.

usage: check_several_radii.py FILE PROFILE BALL TROUGH ALONG_X AXIS PLUNGE

PROFILE is "x:r,x:r,...", the profile curve as the project holds it. In
drawing mode the curve is offset by the ball radius (down for a trough, up
for a raised body): each segment moves along its left normal, the inner
corners are the crossings of the moved segments; negative radii become 0.
Then, for every 3D point (type 12) of FILE read with numpy:
  r(s): j the first index from 1 with x_j >= s (at most n - 1), P = j - 1,
        Q = j, d = max(s - P.x, 0.0001), e = max(Q.x - P.x, d),
        r = P.y + d (Q.y - P.y) / e, and 0 when s > Q.x;
  trough: sqrt(r^2 - b^2) where |b| < r, else 0;
  raised: Rmax - sqrt(r^2 - b^2) where |b| < r, else Rmax;
and its z must be that depth plus the plunge depth. Prints "points N" and
one line per point that is off; exits 1 when any is.
"""
import math
import sys

import numpy as np

RECORD = np.dtype([("type", "u1"), ("x", "<f4"), ("y", "<f4"), ("z", "<f4")])


def left_normal(a, b):
    dx, dy = b[0] - a[0], b[1] - a[1]
    length = math.hypot(dx, dy)
    return (-dy / length, dx / length) if length > 0 else (0.0, 0.0)


def moved(p, n, o):
    return (p[0] + n[0] * o, p[1] + n[1] * o)


def offset_curve(points, o):
    if len(points) < 3 or o == 0:
        return list(points)
    out = [moved(points[0], left_normal(points[0], points[1]), o)]
    for P, C, N in zip(points, points[1:], points[2:]):
        n1, n2 = left_normal(P, C), left_normal(C, N)
        pa, ca, cb, nb = moved(P, n1, o), moved(C, n1, o), moved(C, n2, o), moved(N, n2, o)
        da = (ca[0] - pa[0], ca[1] - pa[1])
        db = (nb[0] - cb[0], nb[1] - cb[1])
        den = da[0] * db[1] - da[1] * db[0]
        if abs(den) < 1e-12:
            x = ca
        else:
            s = ((cb[0] - pa[0]) * db[1] - (cb[1] - pa[1]) * db[0]) / den
            x = (pa[0] + s * da[0], pa[1] + s * da[1])
        turn = (C[0] - P[0]) * (N[1] - P[1]) - (C[1] - P[1]) * (N[0] - P[0])
        if turn <= 0 and x[1] > C[1] + o + 0.01:
            raise SystemExit("the fixture makes a capped corner; choose another")
        out.append(x)
    out.append(moved(points[-1], left_normal(points[-2], points[-1]), o))
    return out


def radius(points, s):
    n = len(points)
    if n < 2:
        return 0.0
    j = 1
    while j < n - 1 and not points[j][0] >= s:
        j += 1
    P, Q = points[j - 1], points[j]
    if s > Q[0]:
        return 0.0
    d = max(s - P[0], 0.0001)
    e = max(Q[0] - P[0], d)
    return P[1] + d * (Q[1] - P[1]) / e


def main():
    name, profile, ball, trough, along_x, axis, plunge = sys.argv[1:8]
    ball, axis, plunge = float(ball), float(axis), float(plunge)
    trough, along_x = trough == "1", along_x == "1"
    points = [tuple(float(v) for v in pair.split(":")) for pair in profile.split(",")]
    # float32 like the program's buffer
    points = [(float(np.float32(x)), float(np.float32(r))) for x, r in points]
    curve = offset_curve(points, -ball if trough else ball)
    curve = [(x, max(r, 0.0)) for x, r in curve]
    r_max = max(r for _, r in curve)
    records = np.fromfile(name, dtype=RECORD)
    bad = 0
    checked = 0
    for rec in records[records["type"] == 12]:
        x, y, z = float(rec["x"]), float(rec["y"]), float(rec["z"])
        s, b = (x, y - axis) if along_x else (y, x - axis)
        r = radius(curve, s)
        bulge = math.sqrt(r * r - b * b) if abs(b) < r else 0.0
        depth = bulge if trough else (r_max - bulge if abs(b) < r else r_max)
        checked += 1
        if abs(z - (depth + plunge)) > 2e-3:
            bad += 1
            print(f"off at {x:.4f} {y:.4f}: z {z:.4f}, formula {depth + plunge:.4f}")
    print(f"points {checked}")
    sys.exit(1 if bad else 0)


main()
