#!/usr/bin/python3
"""Checks that the points of a written vector file lie on a circle.

The file holds 13-byte records (type byte, x, y, z as little-endian floats).
Every record from --first to --last (indices from 0, both included) must
lie at --radius from the centre (--cx, --cy) within --tolerance, measured
with shapely. Exit code 0 when all do, 1 with one line per point that does
not, 2 for a wrong command line or too short a file.
"""

import argparse
import struct
import sys

from shapely.geometry import Point

RECORD = struct.Struct("<Bfff")


def main(argv):
    parser = argparse.ArgumentParser()
    parser.add_argument("file")
    parser.add_argument("--cx", type=float, required=True)
    parser.add_argument("--cy", type=float, required=True)
    parser.add_argument("--radius", type=float, required=True)
    parser.add_argument("--first", type=int, required=True)
    parser.add_argument("--last", type=int, required=True)
    parser.add_argument("--tolerance", type=float, default=0.001)
    args = parser.parse_args(argv)
    with open(args.file, "rb") as f:
        data = f.read()
    count = len(data) // RECORD.size
    if len(data) % RECORD.size or args.first < 0 or args.last >= count or args.first > args.last:
        print("%s: %d records, asked for %d .. %d" % (args.file, count, args.first, args.last))
        return 2
    centre = Point(args.cx, args.cy)
    bad = 0
    for i in range(args.first, args.last + 1):
        _kind, x, y, _z = RECORD.unpack_from(data, i * RECORD.size)
        d = centre.distance(Point(x, y))
        if abs(d - args.radius) > args.tolerance:
            print("record %d at (%g, %g) lies %g from the centre, not %g" % (i, x, y, d, args.radius))
            bad += 1
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
