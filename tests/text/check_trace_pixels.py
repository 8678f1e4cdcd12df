#!/usr/bin/python3
"""Compares the pixels a trace inked with shapely's area of its strokes.

check_trace_pixels.py CHECK.json

CHECK names a binary PGM (P5) mask of the frame buffer (non-zero: the
pixel holds the colour checked), the view (pixel column x0 and row y0 of
the world origin, pixels per mm; y grows upwards in the world), a pixel
box to examine, a tolerance in pixels (and "stray", the tolerance of ink
outside the area: a round pen of r pixels about a rounded centre reaches
half a pixel beyond r) and the shapes in millimetres:
  stroke   points, radius: the polyline buffered by the radius (round)
  band     polygon, offset, radius, join: the polygon's outline offset by
           offset (negative: inwards; join "round" or "mitre"), buffered
  rounded  polygon, radius: the polygon opened by the radius (inner
           offset, then outer), as a tool of that radius clears it
  disc     centre, radius
  thin     points: a line the view draws one pixel wide
Exit code 0 when every inked pixel lies within the tolerance of the area
(or on a thin line) and every pixel deeper than the tolerance inside the
area is inked; 1 with the counts and a few pixels of each failure.
"""

import json
import os
import sys

import numpy as np
from shapely import affinity
from shapely.geometry import LineString, Point, Polygon
from shapely.ops import unary_union
from shapely.vectorized import contains

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from netpbm_head import head_fields  # noqa: E402


def read_pgm(path):
    data = open(path, "rb").read()
    fields, at = head_fields(data, 4)
    width, height = int(fields[1]), int(fields[2])
    return np.frombuffer(data, np.uint8, width * height, at).reshape(height, width)


def shape(s):
    kind = s["kind"]
    if kind == "stroke":
        return LineString(s["points"]).buffer(s["radius"], resolution=32)
    if kind == "band":
        join = 2 if s.get("join") == "mitre" else 1
        ring = Polygon(s["polygon"]).buffer(s["offset"], resolution=32, join_style=join, mitre_limit=10).exterior
        return ring.buffer(s["radius"], resolution=32)
    if kind == "rounded":
        return Polygon(s["polygon"]).buffer(-s["radius"], join_style=2, mitre_limit=10).buffer(s["radius"], resolution=32)
    if kind == "disc":
        return Point(s["centre"]).buffer(s["radius"], resolution=64)
    raise ValueError(kind)


def main():
    check = json.load(open(sys.argv[1]))
    mask = read_pgm(check["mask"])
    s, x0, y0 = check["scale"], check["x0"], check["y0"]
    to_pixels = [s, 0, 0, -s, x0, y0]
    area = affinity.affine_transform(unary_union([shape(t) for t in check["shapes"] if t["kind"] != "thin"]),
                                     to_pixels)
    thin = [affinity.affine_transform(LineString(t["points"]), to_pixels).buffer(0.75)
            for t in check["shapes"] if t["kind"] == "thin"]
    tol = check["tolerance"]
    outer = unary_union([area.buffer(check.get("stray", tol))] + thin)
    inner = area.buffer(-tol)
    x1, y1, x2, y2 = check["box"]
    xs, ys = np.meshgrid(np.arange(x1, x2 + 1), np.arange(y1, y2 + 1))
    inked = mask[ys, xs] > 0
    stray = inked & ~contains(outer, xs, ys)
    missing = ~inked & contains(inner, xs, ys)
    failures = []
    if stray.any():
        pts = list(zip(xs[stray][:8], ys[stray][:8]))
        failures.append(f"{int(stray.sum())} inked pixels outside the area, e.g. {pts}")
    if missing.any():
        pts = list(zip(xs[missing][:8], ys[missing][:8]))
        failures.append(f"{int(missing.sum())} pixels of the area not inked, e.g. {pts}")
    if not inked.any():
        failures.append("nothing inked")
    for f in failures:
        print(f)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
