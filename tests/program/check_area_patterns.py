#!/usr/bin/python3
"""Checks the relief of an area pattern session with numpy.

  check_area_patterns.py hatch RELIEF PROFILE X1 Y1 X2 Y2 KIND SX SY
      RELIEF is the 16-bit relief (every cell 0 before) after a hatch of
      KIND (1..8, straight lines only: 1, 2, 3) with spacings SX, SY, factors
      1, seed 0, angle 0 and lower limit 0 inside the rectangle X1 Y1 - X2 Y2,
      merged by OR. PROFILE is the cross profile (a .PLI point file): height
      over the distance from a line. Each inside cell is the profile at its
      distance from the nearest line of the grid (check_patterns.py rebuilds
      the lines).
  check_area_patterns.py caps RELIEF X1 Y1 X2 Y2 SX SY SIZE SIZEY
      The same for solid shape 1 (the elliptic cap) at every point of the
      grid: radii SIZE in X and SIZE x SIZEY in Y, the dome's height
      SIZE x min(1, SIZEY) - 0.001, overlapping caps by their maximum.

  check_area_patterns.py line RELIEF PROFILE AX AY BX BY SPACING SIZE
      Stroke shape 1 (a bar of half length SIZE) drawn with the cross
      profile at positions SPACING apart along the line A-B, the spacing
      equalised to the line's length (equalising 1), each bar turned with the
      line; nothing is cleared: every cell of the relief is judged.

Cells within 0.75 mm of the rectangle's edge are not judged (the edge's
own cells belong to the scan's rounding); every other cell outside stays 0.
Inside, a cell may be one Z unit off (rounding). Prints "cells N raised R".
Exit 0 when everything matches, 1 with one line per difference (at most 20).
"""
import os
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "relief_textures"))
sys.path.insert(0, os.path.join(HERE, "..", "relief_operations"))
import check_cylinder  # noqa: E402
import check_patterns  # noqa: E402


def judged(h, x1, y1, x2, y2):
    x, y = check_cylinder.cell_centres(h)
    inside = (x > x1 + 0.75) & (x < x2 - 0.75) & (y > y1 + 0.75) & (y < y2 - 0.75)
    outside = (x < x1 - 0.75) | (x > x2 + 0.75) | (y < y1 - 0.75) | (y > y2 + 0.75)
    return x, y, inside, outside


def hatch_heights(h, profile, box, kind, sx, sy):
    px, py = check_cylinder.profile(profile)
    grid = check_patterns.Grid(kind, sx, sy, 1, 1, 0, 0, 0, 0, 0, *box)
    grid.hatch()
    x, y = check_cylinder.cell_centres(h)
    near = np.full(x.shape, np.inf)
    lines = grid.turned()
    for (t0, ax, ay, _), (t1, bx, by, _) in zip(lines[0::2], lines[1::2]):
        assert t0 == 11 and t1 == 10, "straight lines only"
        near = np.minimum(near, check_cylinder.segment_distance(x, y, ax, ay, bx, by))
    width = px.max()
    return np.where(near <= width, np.interp(near, px, py), 0.0)


def caps_heights(h, box, sx, sy, size, size_y):
    grid = check_patterns.Grid(44, sx, sy, 1, 1, 0, 0, 0, 0, 0, *box)
    grid.points()
    r1, r2 = size, size * size_y
    z = min(size - 0.001, r1 - 0.0002, r2 - 0.0002)
    c, k = r2 - z, r2 / r1
    x, y = check_cylinder.cell_centres(h)
    best = np.zeros(x.shape)
    for _, cx, cy, _ in grid.turned():
        d2 = ((x - cx) * k) ** 2 + (y - cy) ** 2
        cap = np.where(d2 < r2 * r2, np.sqrt(np.maximum(r2 * r2 - d2, 0)) - c, 0.0)
        best = np.maximum(best, cap)
    return best


def line_heights(h, profile, ax, ay, bx, by, spacing, size):
    px, py = check_cylinder.profile(profile)
    length = np.hypot(bx - ax, by - ay)
    k = max(1, int(np.floor(length / spacing + 0.5)))
    ux, uy = (bx - ax) / length, (by - ay) / length
    x, y = check_cylinder.cell_centres(h)
    near = np.full(x.shape, np.inf)
    for i in range(k + 1):
        cx, cy = ax + ux * length * i / k, ay + uy * length * i / k
        near = np.minimum(near, check_cylinder.segment_distance(x, y, cx - size * ux, cy - size * uy,
                                                                cx + size * ux, cy + size * uy))
    return np.where(near <= px.max(), np.interp(near, px, py), 0.0), k + 1


def main(argv):
    if len(argv) < 2 or argv[1] not in ("hatch", "caps", "line"):
        print(__doc__)
        return 2
    h, after = check_cylinder.grid(argv[2])
    if argv[1] == "line":
        heights, stamps = line_heights(h, argv[3], *[float(v) for v in argv[4:10]])
        expected = np.where(heights > 0.0005, np.round(heights / h["zunit"]), 0).astype(np.int64)
        bad = ["cell %d %d: %d, expected %d" % (c, h["rows"] - 1 - r, after[r, c], expected[r, c])
               for (r, c) in np.argwhere(np.abs(after - expected) > 1)]
        for line in bad[:20]:
            print(line)
        print("stamps %d raised %d" % (stamps, int(np.count_nonzero(after > 0))))
        return 1 if bad else 0
    if argv[1] == "hatch":
        box = [float(v) for v in argv[4:8]]
        heights = hatch_heights(h, argv[3], box, int(argv[8]), float(argv[9]), float(argv[10]))
    else:
        box = [float(v) for v in argv[3:7]]
        heights = caps_heights(h, box, *[float(v) for v in argv[7:11]])
    expected = np.where(heights > 0.0005, np.round(heights / h["zunit"]), 0).astype(np.int64)
    _, _, inside, outside = judged(h, *box)
    bad = []
    for (r, c) in np.argwhere(inside & (np.abs(after - expected) > 1)):
        bad.append("cell %d %d: %d, expected %d" % (c, h["rows"] - 1 - r, after[r, c], expected[r, c]))
    for (r, c) in np.argwhere(outside & (after != 0)):
        bad.append("outside cell %d %d: %d" % (c, h["rows"] - 1 - r, after[r, c]))
    raised = int(np.count_nonzero(inside & (after > 0)))
    if raised < np.count_nonzero(inside) // 4:
        bad.append("only %d of %d inside cells raised" % (raised, np.count_nonzero(inside)))
    for line in bad[:20]:
        print(line)
    print("cells %d raised %d" % (int(np.count_nonzero(inside)), raised))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
