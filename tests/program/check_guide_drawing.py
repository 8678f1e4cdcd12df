#!/usr/bin/env python3
"""Checks the paths a drawing projected onto a relief left in a path layer file, with numpy.

check RELIEF PATHFILE PLUNGE BALL X1 Y1 X2 Y2: the path file begins with the 12 records of a tool header
    (types 1, 5, 6, 7, 150-157) whose ball radius (151 x) is BALL and plunge depth (156 y) PLUNGE; every
    type-12 record after it has z = the relief's bilinear depth below its highest cell at (x, y) + PLUNGE
    (within 1e-4 mm) and lies on the outline of the rectangle X1 Y1 X2 Y2 (within 1e-3 mm), whose four
    sides are all reached; prints "points N depths A..B".
"""
import os
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from relief_drape import RECORD, depth, read_relief  # noqa: E402

HEADER_TYPES = [1, 5, 6, 7, 150, 151, 152, 153, 154, 155, 156, 157]
TOL = 1e-3


def check(relief_name, path_name, plunge, ball, x1, y1, x2, y2):
    data = open(path_name, "rb").read()
    recs = np.frombuffer(data[: len(data) // 13 * 13], dtype=RECORD)
    if len(recs) < 12 or list(recs["type"][:12]) != HEADER_TYPES:
        print(f"no tool header: types {list(recs['type'][:12])}")
        return 1
    errors = []
    if abs(float(recs[5]["x"]) - ball) > 1e-6:
        errors.append(f"ball radius {recs[5]['x']} wanted {ball}")
    if abs(float(recs[10]["y"]) - plunge) > 1e-6:
        errors.append(f"plunge depth {recs[10]['y']} wanted {plunge}")
    pts = recs[12:]
    pts = pts[pts["type"] == 12]
    if len(pts) < 4:
        print(f"too few points: {len(pts)}")
        return 1
    x, y, z = (pts[k].astype(float) for k in ("x", "y", "z"))
    want = depth(read_relief(relief_name), x, y) + plunge
    for i in np.nonzero(np.abs(z - want) > 1e-4)[0][:10]:
        errors.append(f"point {i} at {x[i]:.4f} {y[i]:.4f}: z {z[i]:.5f} wanted {want[i]:.5f}")
    inside = (x > x1 - TOL) & (x < x2 + TOL) & (y > y1 - TOL) & (y < y2 + TOL)
    on_side = (np.abs(x - x1) < TOL) | (np.abs(x - x2) < TOL) | (np.abs(y - y1) < TOL) | (np.abs(y - y2) < TOL)
    for i in np.nonzero(~(inside & on_side))[0][:10]:
        errors.append(f"point {i} at {x[i]:.4f} {y[i]:.4f} is off the rectangle")
    for name, reached in (("x1", x - x1), ("x2", x - x2), ("y1", y - y1), ("y2", y - y2)):
        if not (np.abs(reached) < TOL).any():
            errors.append(f"side {name} not reached")
    if float(np.ptp(z)) <= 1e-3:
        errors.append("the depths do not follow the relief (all alike)")
    for e in errors:
        print(e)
    print(f"points {len(pts)} depths {z.min():.4f}..{z.max():.4f}")
    return 1 if errors else 0


def main(argv):
    if len(argv) == 10 and argv[1] == "check":
        return check(argv[2], argv[3], *(float(v) for v in argv[4:10]))
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
