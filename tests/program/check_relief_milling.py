#!/usr/bin/python3
"""Checks the feed moves of a relief milling program against the relief.

  check_relief_milling.py MOVES REFERENCE ROWS COLS STEPX STEPY ORIGINX ORIGINY TOP TOLERANCE [ROUNDING]

MOVES holds one "motion x y z" line per move (the end point of an arc) of
one tool of the NC program (as gcode-toolpath read it); REFERENCE that
tool's compensated relief (heights in mm, float64, ROWS x COLS, the top row
first, as the relief file stores it). Z in the program is the negative depth
below TOP, the relief's highest height. Every feed point must lie within the
relief's box or at the relief's top (the drape gives depth 0 outside the
relief: the lead-in of the C spiral starts one ring step below its
rectangle), and no feed point may lie deeper than the compensated relief
under it (bilinear between its cells) by more than TOLERANCE. ROUNDING
(default 0) is half the last decimal the program writes X and Y with: the
relief under a point is the lowest within that distance, so that a point
rounded towards a steep flank does not count as a cut into it.

Exit 0 when everything holds, 1 with one line per fault (at most 20).
"""
import sys

import numpy as np


def main(argv):
    moves_name, ref_name = argv[1], argv[2]
    rows, cols = int(argv[3]), int(argv[4])
    step_x, step_y, origin_x, origin_y, top, tol = (float(v) for v in argv[5:11])
    rounding = float(argv[11]) if len(argv) > 11 else 0.0
    ref = np.fromfile(ref_name, "<f8").reshape(rows, cols)
    lines = [l.split() for l in open(moves_name) if l.strip()]
    feed = np.array([[float(v) for v in l[1:4]] for l in lines if l[0] in ("G1", "G2", "G3")])
    if feed.size == 0:
        print("no feed moves")
        return 1
    x, y, z = feed[:, 0], feed[:, 1], feed[:, 2]
    x_max = origin_x + (cols - 1) * step_x
    y_max = origin_y + (rows - 1) * step_y
    faults = []
    outside = (x < origin_x - 1e-3) | (x > x_max + 1e-3) | (y < origin_y - 1e-3) | (y > y_max + 1e-3)
    outside &= top + z < top - tol
    for i in np.flatnonzero(outside)[:10]:
        faults.append(f"outside the relief: {x[i]:.4f} {y[i]:.4f}")
    def bilinear(px, py):
        # Cell coordinates: column from the left, row from the top row.
        c = np.clip((px - origin_x) / step_x, 0, cols - 1)
        r = np.clip((y_max - py) / step_y, 0, rows - 1)
        c0 = np.minimum(np.floor(c).astype(int), cols - 2)
        r0 = np.minimum(np.floor(r).astype(int), rows - 2)
        fc, fr = c - c0, r - r0
        return (ref[r0, c0] * (1 - fc) * (1 - fr) + ref[r0, c0 + 1] * fc * (1 - fr) +
                ref[r0 + 1, c0] * (1 - fc) * fr + ref[r0 + 1, c0 + 1] * fc * fr)

    under = bilinear(x, y)
    if rounding > 0:
        for dx in (-rounding, 0, rounding):
            for dy in (-rounding, 0, rounding):
                under = np.minimum(under, bilinear(x + dx, y + dy))
    height = top + z
    deep = height < under - tol
    for i in np.flatnonzero(deep)[:10]:
        faults.append(f"into the relief at {x[i]:.4f} {y[i]:.4f}: tip {height[i]:.4f} below {under[i]:.4f}")
    print(f"{len(feed)} feed points, deepest tip {height.min():.4f}, least clearance {np.min(height - under):.4f}")
    for f in faults:
        print(f)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
