#!/usr/bin/env python3
"""Checks an engraving by depth profile against an independent reading.

Usage: check_depth_engraving.py OUTPUT EDGES TABLE X1 Y1 X2 Y2

OUTPUT the engraved vector file (13-byte records), EDGES the edge samples
(text, "x y" a line), TABLE the depth table file (13-byte records: a start
at (0, 0, 0), then x the distance, y the depth). Every type-12 point must
lie inside the rectangle X1 Y1 X2 Y2, and its z must be the depth of the
table at its distance d to the nearest edge sample (scipy cKDTree) within
one table step (L / 9999): between the depths at d - step and d + step (the
table is read by trunc(d / step), its first height is its second), or the
end depth from d >= L on. Exit 0 when all hold,
1 with the first failures printed."""
import sys

import numpy as np
from scipy.spatial import cKDTree

VECTOR = np.dtype([("type", "u1"), ("x", "<f4"), ("y", "<f4"), ("z", "<f4")])


def main(argv):
    if len(argv) != 8:
        print(__doc__)
        return 2
    out = np.frombuffer(open(argv[1], "rb").read(), dtype=VECTOR)
    edges = np.loadtxt(argv[2], ndmin=2)
    table = np.frombuffer(open(argv[3], "rb").read(), dtype=VECTOR)
    x1, y1, x2, y2 = (float(v) for v in argv[4:8])
    tx = table["x"][1:].astype(float)
    ty = table["y"][1:].astype(float)
    tx[0] = 0.0  # the table starts at distance 0
    length = tx[-1]
    end = max(ty[-1], 0.001)
    step = length / 9999.0

    def depth(d):
        return np.where(d >= length, end, np.interp(np.clip(d, 0, length), tx, ty))

    points = out[out["type"] == 12]
    if len(points) < 50:
        print("only %d 3D points" % len(points))
        return 1
    xy = np.stack([points["x"], points["y"]], axis=1).astype(float)
    d, _ = cKDTree(edges).query(xy)
    z = points["z"].astype(float)
    around = [depth(np.maximum(d - step, 0)), depth(d), depth(d + step)]
    low = np.minimum.reduce(around) - 2e-4
    high = np.maximum.reduce(around) + 2e-4
    bad = np.nonzero((z < low) | (z > high))[0]
    outside = np.nonzero((xy[:, 0] < x1) | (xy[:, 0] > x2) | (xy[:, 1] < y1) | (xy[:, 1] > y2))[0]
    for i in bad[:10]:
        print("point %d (%.4f, %.4f): z %.5f, d %.5f wants %.5f..%.5f" % (i, xy[i, 0], xy[i, 1], z[i], d[i], low[i], high[i]))
    for i in outside[:10]:
        print("point %d (%.4f, %.4f) outside the rectangle" % (i, xy[i, 0], xy[i, 1]))
    print("%d points, %d off the table, %d outside" % (len(points), len(bad), len(outside)))
    return 1 if len(bad) or len(outside) else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
