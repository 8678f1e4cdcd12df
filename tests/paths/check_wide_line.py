#!/usr/bin/python3
"""Checks a wide line written by the wide-line command.

Arguments: the layer file holding the joined contour (13-byte records: type
byte, x, y, z as little-endian floats), the path as "x,y x,y ...", the total
width W and the pass count n.

Every point of the contour must lie within --tolerance of the path's mitred
offset at one of the n distances W/2 - (k - 1) W/(n - 1) (shapely), the
points must visit the passes in the order 1 .. n, each pass with at least two
points, and odd passes must run along the path, even passes against it.
Exit code 0 when all holds, 1 with one line per failure.
"""

import argparse
import struct
import sys

from shapely.geometry import LineString, Point


def read_points(name):
    data = open(name, "rb").read()
    points = []
    for i in range(0, len(data) - len(data) % 13, 13):
        t, x, y, _ = struct.unpack("<Bfff", data[i:i + 13])
        if t in (10, 11, 12):
            points.append((t, x, y))
    return points


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("layer")
    parser.add_argument("path")
    parser.add_argument("width", type=float)
    parser.add_argument("passes", type=int)
    parser.add_argument("--tolerance", type=float, default=0.005)
    a = parser.parse_args()
    path = LineString([tuple(float(v) for v in p.split(",")) for p in a.path.split()])
    n = a.passes
    offsets = [a.width / 2 - k * a.width / (n - 1) for k in range(n)]
    curves = []
    for d in offsets:
        if abs(d) < 1e-12:
            curves.append(path)
        else:
            curves.append(path.parallel_offset(abs(d), "left" if d > 0 else "right", join_style=2, mitre_limit=10))
    failures = []
    points = read_points(a.layer)
    if not points or points[0][0] != 11:
        failures.append("the contour does not begin with a start")
    if sum(1 for p in points if p[0] == 11) != 1:
        failures.append("not one contour: %d starts" % sum(1 for p in points if p[0] == 11))
    passes = []
    for t, x, y in points:
        distances = [c.distance(Point(x, y)) for c in curves]
        k = min(range(n), key=lambda i: distances[i])
        if distances[k] > a.tolerance:
            failures.append("(%.4f, %.4f) lies %.4f from the nearest pass" % (x, y, distances[k]))
        passes.append(k)
    if passes != sorted(passes):
        failures.append("passes not visited in order: %s" % passes)
    for k in range(n):
        members = [points[i] for i in range(len(points)) if passes[i] == k]
        if len(members) < 2:
            failures.append("pass %d has %d points" % (k + 1, len(members)))
            continue
        first = path.project(Point(members[0][1], members[0][2]))
        last = path.project(Point(members[-1][1], members[-1][2]))
        forward = last > first
        if forward != (k % 2 == 0):
            failures.append("pass %d runs %s" % (k + 1, "forward" if forward else "backward"))
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
