#!/usr/bin/python3
"""Checks the contours of a written layer file.

The file holds 13-byte records (type byte, x, y, z as little-endian floats).
A contour begins at every contour start (type 11 or 27); line points (10)
and 3D points (12) continue it; other records are passed over (convert curve
records to line points first).

Checks, for every contour or only for the one given by --contour:
  --closed            the last point lies on the first (within --tolerance)
  --simple            the contour neither crosses nor touches itself (shapely; an
                      open contour as a path, a closed one as a ring)
  --orientation ccw|cw  counter-clockwise or clockwise (sign of the area)
  --area A            the enclosed area is A within --area-tolerance
  --count N           the file holds N contours
or the same as JSON (--checks FILE, or --checks '{...}'):
  {"count": 2, "tolerance": 0.001,
   "contours": [{"index": 0, "closed": true, "simple": true,
                 "orientation": "ccw", "area": 100, "area_tolerance": 0.01}]}

Exit code 0 when every check holds, 1 with one line per failure otherwise,
2 for a wrong command line or a wrong set of checks.
"""

import argparse
import json
import math
import os
import struct
import sys

from shapely.geometry import LinearRing, LineString, Polygon

RECORD = struct.Struct("<Bfff")
STARTS = (11, 27)
POINTS = (10, 12)


def read_contours(path):
    """The contours of the file as lists of (x, y), or a failure text."""
    with open(path, "rb") as f:
        data = f.read()
    if len(data) % RECORD.size:
        return None, "%s: %d bytes are no whole number of %d-byte records" % (
            os.path.basename(path), len(data), RECORD.size)
    contours = []
    for i in range(0, len(data), RECORD.size):
        kind, x, y, _z = RECORD.unpack_from(data, i)
        if kind in STARTS:
            contours.append([(x, y)])
        elif kind in POINTS:
            if not contours:
                contours.append([])
            contours[-1].append((x, y))
    return contours, None


def signed_area(points):
    s = 0.0
    for (x0, y0), (x1, y1) in zip(points, points[1:] + points[:1]):
        s += x0 * y1 - x1 * y0
    return s / 2.0


def check_contour(index, points, want, tolerance):
    failures = []
    name = "contour %d" % index
    for p in points:
        if not (math.isfinite(p[0]) and math.isfinite(p[1])):
            return ["%s: point (%r, %r) is not finite" % (name, p[0], p[1])]
    if want.get("closed"):
        if len(points) < 2:
            failures.append("%s: not closed (%d point)" % (name, len(points)))
        else:
            gap = math.dist(points[0], points[-1])
            if gap > tolerance:
                failures.append("%s: not closed (last point %.6g from the first)" % (name, gap))
    ring = list(points)
    if len(ring) > 1 and math.dist(ring[0], ring[-1]) <= tolerance:
        ring = ring[:-1]
    needs_ring = any(k in want for k in ("simple", "orientation", "area"))
    if needs_ring and len(ring) < 3:
        failures.append("%s: %d distinct points enclose nothing" % (name, len(ring)))
        return failures
    if want.get("simple"):
        is_open = len(points) < 2 or math.dist(points[0], points[-1]) > tolerance
        if is_open:
            # An open contour is a path: it must not cross or touch itself.
            simple = LineString(points).is_simple
        else:
            lr = LinearRing(ring)
            simple = lr.is_simple and Polygon(lr).is_valid
        if not simple:
            failures.append("%s: not simple (crosses or touches itself)" % name)
    area = signed_area(ring) if needs_ring else 0.0
    if "orientation" in want:
        o = want["orientation"]
        if (o == "ccw" and not area > 0) or (o == "cw" and not area < 0):
            failures.append("%s: orientation is %s, expected %s (signed area %.6g)" % (
                name, "ccw" if area > 0 else "cw" if area < 0 else "none", o, area))
    if "area" in want:
        expected = float(want["area"])
        allowed = float(want.get("area_tolerance", tolerance))
        if not abs(abs(area) - expected) <= allowed:
            failures.append("%s: area %.6g, expected %.6g within %.6g" % (name, abs(area), expected, allowed))
    return failures


def checks_from_arguments(args):
    if args.checks:
        text = args.checks
        if not text.lstrip().startswith(("{", "[")):
            with open(text, encoding="utf-8") as f:
                text = f.read()
        checks = json.loads(text)
        if not isinstance(checks, dict):
            raise ValueError("the checks must be a JSON object")
        if not isinstance(checks.get("contours", []), list) or not all(
                isinstance(w, dict) for w in checks.get("contours", [])) or not isinstance(checks.get("all", {}), dict):
            raise ValueError("contours must be a list of objects, all an object")
        return checks
    want = {}
    if args.closed:
        want["closed"] = True
    if args.simple:
        want["simple"] = True
    if args.orientation:
        want["orientation"] = args.orientation
    if args.area is not None:
        want["area"] = args.area
        want["area_tolerance"] = args.area_tolerance
    checks = {"tolerance": args.tolerance}
    if args.count is not None:
        checks["count"] = args.count
    if args.contour is None:
        checks["all"] = want
    else:
        want["index"] = args.contour
        checks["contours"] = [want]
    return checks


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("file")
    parser.add_argument("--checks", help="the checks as JSON: a file or an inline object")
    parser.add_argument("--contour", type=int, help="check only this contour (from 0)")
    parser.add_argument("--count", type=int)
    parser.add_argument("--closed", action="store_true")
    parser.add_argument("--simple", action="store_true")
    parser.add_argument("--orientation", choices=("ccw", "cw"))
    parser.add_argument("--area", type=float)
    parser.add_argument("--area-tolerance", type=float, default=0.001)
    parser.add_argument("--tolerance", type=float, default=0.001, help="closing distance")
    args = parser.parse_args(argv)
    try:
        checks = checks_from_arguments(args)
        tolerance = float(checks.get("tolerance", 0.001))
        orientations = [w.get("orientation") for w in checks.get("contours", []) + [checks.get("all", {})]]
        if any(o not in (None, "ccw", "cw") for o in orientations):
            raise ValueError("orientation must be ccw or cw")
    except (OSError, ValueError, TypeError, AttributeError) as e:
        print("checks: %s" % e)
        return 2
    try:
        contours, failure = read_contours(args.file)
    except OSError as e:
        print("%s: %s" % (args.file, e.strerror))
        return 1
    if failure:
        print(failure)
        return 1
    failures = []
    if "count" in checks and int(checks["count"]) != len(contours):
        failures.append("%d contours, expected %d" % (len(contours), int(checks["count"])))
    if "all" in checks:
        if not contours and checks["all"]:
            failures.append("no contour to check")
        for i, points in enumerate(contours):
            failures += check_contour(i, points, checks["all"], tolerance)
    for want in checks.get("contours", []):
        i = int(want.get("index", 0))
        if not 0 <= i < len(contours):
            failures.append("contour %d: missing (the file holds %d)" % (i, len(contours)))
            continue
        failures += check_contour(i, contours[i], want, tolerance)
    for line in failures:
        print(line)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
