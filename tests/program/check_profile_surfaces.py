#!/usr/bin/env python3
"""Checks the depths of a path file projected onto one of the surfaces of
the projection workplace, every 3D point (type 12) of FILE read with numpy.

usage:
  check_profile_surfaces.py polyline FILE PROFILE BALL PLUNGE AXIS
      PROFILE "x:y,x:y,..." as the project holds it. The pass takes the
      profile offset by the ball radius (shapely's offset curve to the left
      of the direction of travel, mitred corners) over the profile's own x
      range (the ball's centre above the profile); the depth at a (y for
      AXIS 1, else x) is top - the curve's height there (the first point's
      before it, 0 beyond the last), plus PLUNGE.
  grid FILE X1 Y1 X2 Y2 H00,H10,...  PLUNGE
      a 3 x 3 grid of support heights (kind N, row by row from the bottom)
      over the area; every point's depth lies between the depths of the
      support heights around it (the Hermite surface stays within them on
      a grid whose heights rise in one direction), plus PLUNGE, and equals
      the node's own depth on a node.
  plane FILE A B C PLUNGE
      depth = A x + B y + C + PLUNGE.
Prints "points N" and one line per point that is off; exits 1 when any is.
"""
import sys

import numpy as np
from shapely.geometry import LineString

RECORD = np.dtype([("type", "u1"), ("x", "<f4"), ("y", "<f4"), ("z", "<f4")])
TOLERANCE = 2e-3


def points_of(name):
    with open(name, "rb") as f:
        data = f.read()
    records = np.frombuffer(data[: len(data) // 13 * 13], dtype=RECORD)
    return records[records["type"] == 12]


def polyline(args):
    name, profile, ball, plunge, axis = args[0], args[1], float(args[2]), float(args[3]), int(args[4])
    pts = [tuple(float(v) for v in p.split(":")) for p in profile.split(",")]
    curve = list(LineString(pts).parallel_offset(ball, "left", join_style=2, mitre_limit=100).coords) if ball else pts
    xs = np.array([p[0] for p in curve])
    ys = np.array([p[1] for p in curve])
    lo, hi = pts[0][0], pts[-1][0]
    keep = (xs > lo) & (xs < hi)
    y_lo, y_hi = np.interp(lo, xs, ys), np.interp(hi, xs, ys)
    xs = np.concatenate(([lo], xs[keep], [hi]))
    ys = np.concatenate(([y_lo], ys[keep], [y_hi]))
    top = ys.max()
    bad = 0
    points = points_of(name)
    for r in points:
        a = float(r["y"] if axis == 1 else r["x"])
        if a > xs[-1]:
            want = 0.0
        else:
            want = top - float(np.interp(a, xs, ys, left=ys[0]))
        want += plunge
        if abs(float(r["z"]) - want) > TOLERANCE:
            print(f"off: {float(r['x']):.3f} {float(r['y']):.3f} z {float(r['z']):.4f} want {want:.4f}")
            bad += 1
    return points, bad


def grid(args):
    name = args[0]
    x1, y1, x2, y2 = (float(v) for v in args[1:5])
    heights = np.array([float(v) for v in args[5].split(",")]).reshape(3, 3)
    plunge = float(args[6])
    smallest = heights.min()
    bad = 0
    points = points_of(name)
    dx, dy = (x2 - x1) / 2, (y2 - y1) / 2
    for r in points:
        x, y, z = float(r["x"]), float(r["y"]), float(r["z"]) - plunge
        i = min(max(int((x - x1) // dx), 0), 1)
        j = min(max(int((y - y1) // dy), 0), 1)
        around = heights[j:j + 2, i:i + 2] - smallest
        lo, hi = around.min() - TOLERANCE, around.max() + TOLERANCE
        on_node = abs((x - x1) / dx - round((x - x1) / dx)) < 1e-4 and abs((y - y1) / dy - round((y - y1) / dy)) < 1e-4
        if on_node:
            node = heights[int(round((y - y1) / dy)), int(round((x - x1) / dx))] - smallest
            lo, hi = node - TOLERANCE, node + TOLERANCE
        if not lo <= z <= hi:
            print(f"off: {x:.3f} {y:.3f} depth {z:.4f} outside {lo:.4f} .. {hi:.4f}")
            bad += 1
    return points, bad


def plane(args):
    name = args[0]
    a, b, c, plunge = (float(v) for v in args[1:5])
    bad = 0
    points = points_of(name)
    for r in points:
        want = a * float(r["x"]) + b * float(r["y"]) + c + plunge
        if abs(float(r["z"]) - want) > TOLERANCE:
            print(f"off: {float(r['x']):.3f} {float(r['y']):.3f} z {float(r['z']):.4f} want {want:.4f}")
            bad += 1
    return points, bad


def main():
    kind = sys.argv[1]
    points, bad = {"polyline": polyline, "grid": grid, "plane": plane}[kind](sys.argv[2:])
    print(f"points {len(points)}")
    sys.exit(1 if bad or len(points) == 0 else 0)


if __name__ == "__main__":
    main()
