#!/usr/bin/python3
"""Compares the contours of a vector file with shapely's buffer of a square.

check_outline_buffer.py FILE X0 Y0 SIZE WIDTH TOLERANCE

FILE holds 13-byte records (type byte, x, y, z as little-endian floats);
contours start at type 11 and go on with type 10. The reference is the band
of WIDTH round the square's outline (its boundary buffered by WIDTH / 2).
Exit code 0 when the file's contours and the band's rings lie within
TOLERANCE of each other both ways (Hausdorff distance) and their counts
agree, 1 with a line per failure.
"""

import struct
import sys

from shapely.geometry import LineString, MultiLineString, Polygon


def contours(path):
    data = open(path, "rb").read()
    out = []
    for i in range(0, len(data) - len(data) % 13, 13):
        t, x, y, _ = struct.unpack("<Bfff", data[i:i + 13])
        if t == 11:
            out.append([(x, y)])
        elif t == 10 and out:
            out[-1].append((x, y))
    return [c for c in out if len(c) >= 2]


def main():
    path, x0, y0, size, width, tol = sys.argv[1], *map(float, sys.argv[2:7])
    square = Polygon([(x0, y0), (x0 + size, y0), (x0 + size, y0 + size), (x0, y0 + size)])
    band = square.exterior.buffer(width / 2, resolution=64)
    rings = [band.exterior] + list(band.interiors)
    ours = contours(path)
    failures = []
    if len(ours) != len(rings):
        failures.append(f"{len(ours)} contours, the band has {len(rings)} rings")
    reference = MultiLineString([list(r.coords) for r in rings])
    mine = MultiLineString([c for c in ours])
    d = reference.hausdorff_distance(mine) if ours else float("inf")
    # Hausdorff on vertices: densify both sides by sampling.
    def sampled(lines):
        pts = []
        for line in lines.geoms:
            n = max(2, int(line.length / 0.002))
            pts += [line.interpolate(i / n, normalized=True) for i in range(n + 1)]
        return pts
    if ours:
        d = max(max(reference.distance(p) for p in sampled(mine)), max(mine.distance(p) for p in sampled(reference)))
    if d > tol:
        failures.append(f"distance {d:.5f} above {tol}")
    for f in failures:
        print(f)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
