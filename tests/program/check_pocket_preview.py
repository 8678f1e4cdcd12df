#!/usr/bin/python3
"""Checks the paths of a machined pocket with shapely.

  check_pocket_preview.py LAYER POCKET RADIUS
      LAYER is a layer file of 13-byte vector records (type, x, y, z) that
      holds the copied path layers; POCKET the pocket's outline as "x,y x,y
      ..."; RADIUS the tool's radius. The paths are the runs of records of
      types 11 (a start), 10 and 12; any other record (the blocks' headers
      and ends) breaks a run. Every line the tool runs with its edge (the
      line buffered by RADIUS) lies inside the pocket, and together they
      cover the pocket as far as the tool reaches into it (the pocket
      opened by RADIUS) but for 5 %: the clearing hatches the inside, not the
      area round it.

Exit 0 when everything holds, 1 with a line per fault (at most 8).
"""
import sys

import numpy as np
from shapely.geometry import LineString, Point, Polygon
from shapely.ops import unary_union

VECTOR = np.dtype([("type", "u1"), ("x", "<f4"), ("y", "<f4"), ("z", "<f4")])
EDGE_SLACK = 0.02  # the offset's chord error and the records' rounding


def runs(records):
    out, run = [], []
    for r in records:
        t = int(r["type"])
        if t == 11:
            if len(run) > 1:
                out.append(run)
            run = [(float(r["x"]), float(r["y"]))]
        elif t in (10, 12) and run:
            run.append((float(r["x"]), float(r["y"])))
        elif t not in (10, 12):
            if len(run) > 1:
                out.append(run)
            run = []
    if len(run) > 1:
        out.append(run)
    return out


def main():
    layer, outline, radius = sys.argv[1], sys.argv[2], float(sys.argv[3])
    pocket = Polygon([tuple(map(float, p.split(","))) for p in outline.split()])
    data = np.fromfile(layer, dtype=np.uint8)
    records = data[: len(data) // 13 * 13].view(VECTOR)
    paths = runs(records)
    faults = []
    if not paths:
        faults.append("no paths in " + layer)
    room = pocket.buffer(EDGE_SLACK)
    cut = []
    for path in paths:
        line = LineString(path) if len(set(path)) > 1 else Point(path[0])
        swept = line.buffer(radius)
        cut.append(swept)
        if not room.contains(swept):
            outside = swept.difference(room)
            c = outside.representative_point()
            faults.append("the tool's edge leaves the pocket by %.3f mm² near %.2f %.2f (path from %.2f %.2f)"
                          % (outside.area, c.x, c.y, path[0][0], path[0][1]))
    reach = pocket.buffer(-radius).buffer(radius)
    if cut:
        covered = unary_union(cut).intersection(reach).area
        if covered < 0.95 * reach.area:
            faults.append("the paths cover %.1f of the %.1f mm² the tool reaches" % (covered, reach.area))
    for f in faults[:8]:
        print(f)
    print("paths %d, pocket %.1f mm²" % (len(paths), pocket.area))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
