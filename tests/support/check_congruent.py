#!/usr/bin/python3
"""Checks that a written file holds the contours of another under a rigid map.

Both files hold 13-byte records (type byte, x, y, z as little-endian floats);
a contour begins at every contour start (type 11 or 27) and continues over
line points (10) and 3D points (12); a start with z -3 alone (a reference
mark) is no contour.

  check_congruent.py ORIGINAL RESULT --mirror-line AX AY BX BY
  check_congruent.py ORIGINAL RESULT --rotate CX CY DEGREES

The map is applied to every contour of ORIGINAL with shapely; contour i of
RESULT must cover the same area (symmetric difference below --tolerance)
and, for closed contours, turn the same way as contour i of ORIGINAL.

Exit code 0 when every check holds, 1 with one line per failure, 2 for a
wrong command line.
"""

import argparse
import math
import struct
import sys

from shapely import affinity
from shapely.geometry import LinearRing, Polygon

RECORD = struct.Struct("<Bfff")


def read_contours(path):
    data = open(path, "rb").read()
    if len(data) % RECORD.size:
        raise ValueError(f"{path}: {len(data)} bytes is no whole number of records")
    contours = []
    for i in range(0, len(data), RECORD.size):
        kind, x, y, z = RECORD.unpack_from(data, i)
        if kind in (11, 27):
            contours.append([(x, y)])
        elif kind in (10, 12) and contours:
            contours[-1].append((x, y))
    return [c for c in contours if len(c) >= 3]


def mirror_about_line(geometry, ax, ay, bx, by):
    angle = math.degrees(math.atan2(by - ay, bx - ax))
    turned = affinity.rotate(geometry, -angle, origin=(ax, ay))
    mirrored = affinity.scale(turned, 1, -1, origin=(ax, ay))
    return affinity.rotate(mirrored, angle, origin=(ax, ay))


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("original")
    parser.add_argument("result")
    parser.add_argument("--mirror-line", type=float, nargs=4)
    parser.add_argument("--rotate", type=float, nargs=3)
    parser.add_argument("--tolerance", type=float, default=0.001)
    args = parser.parse_args(argv)
    if (args.mirror_line is None) == (args.rotate is None):
        print("give exactly one of --mirror-line and --rotate")
        return 2
    original = read_contours(args.original)
    result = read_contours(args.result)
    failures = []
    if not original:
        failures.append("the original holds no contour")
    if len(original) != len(result):
        failures.append(f"{len(result)} contours, expected {len(original)}")
    for i, (a, b) in enumerate(zip(original, result)):
        pa, pb = Polygon(a), Polygon(b)
        if args.mirror_line is not None:
            expected = mirror_about_line(pa, *args.mirror_line)
        else:
            cx, cy, degrees = args.rotate
            expected = affinity.rotate(pa, degrees, origin=(cx, cy))
        difference = expected.symmetric_difference(pb).area
        if difference > args.tolerance:
            failures.append(f"contour {i}: differs from the expected place by an area of {difference:.6f}")
        if abs(pa.area - pb.area) > args.tolerance:
            failures.append(f"contour {i}: area {pb.area:.6f}, expected {pa.area:.6f}")
        if LinearRing(a).is_ccw != LinearRing(b).is_ccw:
            failures.append(f"contour {i}: turns the other way")
    for line in failures:
        print(line)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
