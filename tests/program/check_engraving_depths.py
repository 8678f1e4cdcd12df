#!/usr/bin/python3
"""Checks the depths of an engraving path against its profile.

  check_engraving_depths.py PATHS CONTOURS PROFILE STEP [MINPOINTS]

PATHS is a vector file (13-byte records: type byte, x, y, z as little-endian
floats) whose points of types 10 and 12 are the engraving; CONTOURS a vector
file of closed contours (type 11 starts, type 10 points); PROFILE the profile
as "x,y;x,y;..." (x the distance from the edge, y the profile's height, x
rising). The depth at distance d is the profile's top (its highest y) less
its height at d, linear between the points; beyond the last point it keeps
the last point's depth. Path files keep a depth as a positive z: every
engraved point must lie at z = depth(d),
d its distance to the nearest contour (shapely), within STEP times the
profile's steepest slope plus 0.001, and inside the engraved area (inside
the outer contours, outside the islands: even-odd; on a contour within
0.01 counts as inside). At least MINPOINTS
(default 20) points are checked.

Prints "points N max_error E" and one line per fault (at most 20); exit 0
when everything holds, 1 otherwise, 2 for a wrong command line.
"""
import struct
import sys

from shapely.geometry import LineString, Point, Polygon

RECORD = struct.Struct("<Bfff")


def read_records(name):
    data = open(name, "rb").read()
    n = len(data) // RECORD.size
    return [RECORD.unpack_from(data, i * RECORD.size) for i in range(n)]


def read_contours(name):
    contours, current = [], None
    for t, x, y, _ in read_records(name):
        if t == 11:
            current = [(x, y)]
            contours.append(current)
        elif t == 10 and current is not None:
            current.append((x, y))
    return [c for c in contours if len(c) >= 3]


def profile_depth(profile, top, d):
    if d <= profile[0][0]:
        return top - profile[0][1]
    for (x0, y0), (x1, y1) in zip(profile, profile[1:]):
        if d <= x1:
            t = (d - x0) / (x1 - x0) if x1 > x0 else 1.0
            return top - (y0 + t * (y1 - y0))
    return top - profile[-1][1]


def main(argv):
    if len(argv) not in (5, 6):
        print(__doc__)
        return 2
    paths, contour_file, profile_text, step = argv[1], argv[2], argv[3], float(argv[4])
    least = int(argv[5]) if len(argv) == 6 else 20
    profile = [tuple(float(v) for v in p.split(",")) for p in profile_text.split(";")]
    top = max(y for _, y in profile)
    slope = max(abs((y1 - y0) / (x1 - x0)) for (x0, y0), (x1, y1) in zip(profile, profile[1:]) if x1 > x0)
    tolerance = step * slope + 0.001
    contours = read_contours(contour_file)
    rings = [LineString(c + [c[0]]) for c in contours]
    polygons = [Polygon(c) for c in contours]
    faults, worst, count = [], 0.0, 0
    for t, x, y, z in read_records(paths):
        if t not in (10, 12):
            continue
        count += 1
        p = Point(x, y)
        inside = sum(1 for poly in polygons if poly.contains(p)) % 2 == 1
        d = min(r.distance(p) for r in rings)
        want = profile_depth(profile, top, d)
        error = abs(z - want)
        worst = max(worst, error)
        if not inside and d > 0.01:
            faults.append("point %.4f %.4f outside the engraved area" % (x, y))
        elif error > tolerance:
            faults.append("point %.4f %.4f at distance %.4f: z %.4f, profile %.4f" % (x, y, d, z, want))
    print("points %d max_error %.4f" % (count, worst))
    if count < least:
        faults.append("only %d engraved points" % count)
    for f in faults[:20]:
        print(f)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
