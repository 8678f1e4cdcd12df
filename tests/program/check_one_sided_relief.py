#!/usr/bin/python3
"""Checks a relief along an open path stamped on the left side only.

  check_one_sided_relief.py RELIEF PROFILE ENDS X1 Y1 X2 Y2 [X3 Y3 ...]
      RELIEF is a new 16-bit relief (every cell 0) after one relief along
      a path, added (mode 4) with lower limit 0; PROFILE its profile curve
      (".PLI": 9-byte records, types 135-139 are the editor's and left out;
      x the distance from the path, y the height, R its last x). The points
      are the open path in its drawn direction. ENDS 1: round ends.

Each cell centre is judged by its nearest point q on the path at distance d:
  - q inside a segment: left of it the profile's height at d, right 0;
  - q an inner corner point (only on the outer side of a corner): the
    height at d when the corner turns right (its outer side is the left);
  - q an end point, the centre behind the start or beyond the end: with
    round ends the height at d on the left half of the cap, else 0; the
    right half is 0 either way;
  - d at or beyond R: 0.
Cells within 0.75 of a cell step of the path or of the line that parts a
cap from its band or its two halves may hold either value. Every value
may be one Z unit off. Each region (band, outer corner, caps) must hold
enough checked cells, so that a fixture too small cannot pass unseen.

Exit 0 when everything matches, 1 with one line per difference (at most 20
per kind), 2 on bad arguments.
"""
import os
import sys

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "relief_core"))
import check_relief  # noqa: E402  (header, cells, NO16)

POINT = np.dtype([("type", "u1"), ("x", "<f4"), ("y", "<f4")])


def grid(name):
    return check_relief.full_header(name), check_relief.grid16(name)[1]


def profile(name):
    rec = np.fromfile(name, dtype=POINT)
    rec = rec[(rec["type"] < 135) | (rec["type"] > 139)]
    return rec["x"].astype(np.float64), rec["y"].astype(np.float64)


def cell_centres(h):
    # Grid row r lies at origin Y + r * step Y; file row 0 is the top row.
    x = h["ox"] + np.arange(h["cols"], dtype=np.float64)[None, :] * h["stepx"]
    y = h["oy"] + np.arange(h["rows"], dtype=np.float64)[::-1, None] * h["stepy"]
    return np.broadcast_arrays(x, y)


def main(argv):
    if len(argv) < 8 or len(argv) % 2 != 0 or argv[3] not in ("0", "1"):
        print(__doc__)
        return 2
    h, cells = grid(argv[1])
    px, py = profile(argv[2])
    round_ends = argv[3] == "1"
    pts = np.array([float(v) for v in argv[4:]], dtype=np.float64).reshape(-1, 2)
    x, y = cell_centres(h)
    margin = 0.75 * max(h["stepx"], h["stepy"])
    radius = px[-1]

    # Per segment: clamped distance, foot parameter and signed offset (left +).
    n = len(pts) - 1
    dist = np.empty((n,) + x.shape)
    along = np.empty_like(dist)
    side = np.empty_like(dist)
    for i in range(n):
        (ax, ay), (bx, by) = pts[i], pts[i + 1]
        dx, dy = bx - ax, by - ay
        length = np.hypot(dx, dy)
        t = ((x - ax) * dx + (y - ay) * dy) / (length * length)
        tc = np.clip(t, 0, 1)
        dist[i] = np.hypot(x - (ax + tc * dx), y - (ay + tc * dy))
        along[i] = t * length
        side[i] = ((y - ay) * dx - (x - ax) * dy) / length
    k = np.argmin(dist, axis=0)
    pick = lambda a: np.take_along_axis(a, k[None], 0)[0]
    d, t, s = pick(dist), pick(along), pick(side)
    seg_len = np.hypot(*(pts[1:] - pts[:-1]).T)[k]

    inside = (t > 0) & (t < seg_len)
    start_cap = (k == 0) & (t <= 0)
    end_cap = (k == n - 1) & (t >= seg_len)
    corner = ~inside & ~start_cap & ~end_cap
    # The outer side of an inner point is the left when the path turns right there.
    turn = np.zeros(x.shape)
    for i in range(1, n):
        d0, d1 = pts[i] - pts[i - 1], pts[i + 1] - pts[i]
        turn = np.where(corner & (np.hypot(x - pts[i][0], y - pts[i][1]) <= d + 1e-9),
                        d0[0] * d1[1] - d0[1] * d1[0], turn)
    cap = start_cap | end_cap
    near_cap_line = cap & ((np.abs(t) < margin) | (np.abs(t - seg_len) < margin))
    unsure = (np.abs(s) < margin) & ~corner | near_cap_line

    height = np.where(d < radius, np.interp(d, px, py), 0.0)
    value = np.rint(height / np.float64(np.float32(h["zunit"])))
    stamped = np.where(height > 0.0005, value, 0).astype(np.int64)
    left = np.where(corner, turn < 0, s > 0)
    gets = left & (~cap | round_ends)
    expected = np.where(gets, stamped, 0)
    close = lambda a, b: np.abs(a - b) <= 1

    ok = True
    regions = [
        ("band", inside & left & (d < radius)),
        ("outer corner", corner & left & (d < radius)),
        ("start cap", start_cap & left & (d < radius)),
        ("end cap", end_cap & left & (d < radius)),
        ("right side", ~left & (d < radius)),
    ]
    for name, region in regions:
        region = region & ~unsure
        bad = np.argwhere(region & ~close(cells, expected))
        for r, c in bad[:20]:
            print(f"{name}: file row {r} column {c} (x {x[r, c]:g} y {y[r, c]:g} d {d[r, c]:.3f}): "
                  f"{cells[r, c]} != {expected[r, c]}")
        ok &= len(bad) == 0
        if region.sum() < 8:
            print(f"{name}: only {region.sum()} cells checked: a fixture too small to show anything")
            ok = False
    bad = np.argwhere(~unsure & (d >= radius) & (cells != 0))
    for r, c in bad[:20]:
        print(f"beyond R: file row {r} column {c} (x {x[r, c]:g} y {y[r, c]:g}): {cells[r, c]} != 0")
    ok &= len(bad) == 0
    bad = np.argwhere(unsure & ~close(cells, stamped) & ~close(cells, 0))
    for r, c in bad[:20]:
        print(f"edge: file row {r} column {c} (x {x[r, c]:g} y {y[r, c]:g}): {cells[r, c]} "
              f"neither {stamped[r, c]} nor 0")
    ok &= len(bad) == 0
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
