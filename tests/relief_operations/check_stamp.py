#!/usr/bin/python3
"""Recomputes a dome stamped along one segment with numpy and compares it
with the relief the program wrote.

  check_stamp.py segment RELIEF X1 Y1 X2 Y2 RADIUS ENDS
      RELIEF is a 16-bit relief (top row first) that held no heights before
      a dome of the given radius (height sqrt(R^2 - d^2) at distance d,
      sampled at 201 points, linear between them) was swept along the
      segment. A cell centre whose foot on the segment falls inside it gets
      the dome at its distance; with ENDS 1 a cell beside the segment gets
      the dome at its distance from the nearer end point (a disc at each
      end), with ENDS 0 none. Every cell may be one Z unit off; cells whose
      distance lies within 0.15 of the radius may also be empty or hold
      anything up to the dome's height at radius - 0.15. With ENDS 0, cells
      whose centre lies up to half a cell beyond an end may be empty or hold
      the dome at their distance from that end point (the band's span ends
      are rounded to whole cells).
  check_stamp.py segment RELIEF X1 Y1 X2 Y2 RADIUS ENDS left
      The same for a one-sided stamp: only cells on or left of the
      segment's direction hold heights; every cell strictly right of its
      line holds none.
  check_stamp.py mirror RELIEF OTHER ROW
      Two 16-bit reliefs on one grid: row ROW + k of RELIEF equals row
      ROW - k of OTHER for every k from 1 on that both hold (the flip about
      a path along row ROW).

Exit 0 when everything matches, 1 with one line per difference (at most 20).
"""
import os
import sys

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "relief_core"))
import check_relief  # noqa: E402

EDGE = 0.15


def grid(name):
    _, cells = check_relief.grid16(name)
    return check_relief.full_header(name), cells[::-1]  # grid order: row 0 at origin Y


def dome(radius):
    xs = np.linspace(0.0, radius, 201)
    return xs, np.sqrt(np.maximum(radius * radius - xs * xs, 0.0))


def segment(args):
    name = args[0]
    x1, y1, x2, y2, radius = (float(v) for v in args[1:6])
    ends = int(args[6])
    left_only = len(args) > 7 and args[7] == "left"
    h, cells = grid(name)
    rows, cols = cells.shape
    y, x = np.mgrid[0:rows, 0:cols].astype(np.float64)
    x = h["ox"] + x * h["stepx"]
    y = h["oy"] + y * h["stepy"]
    dx, dy = x2 - x1, y2 - y1
    t = ((x - x1) * dx + (y - y1) * dy) / (dx * dx + dy * dy)
    inside = (t >= 0) & (t <= 1)
    tc = np.clip(t, 0, 1)
    d_end = np.hypot(x - (x1 + tc * dx), y - (y1 + tc * dy))  # from the nearest point of the segment
    d = d_end
    length = np.hypot(dx, dy)
    beyond = np.abs(t - tc) * length
    near_end = (beyond > 0) & (beyond <= 0.5 * h["stepx"] * 1.001)
    if not ends:
        d = np.where(inside, d, np.inf)
    # strictly right of the line (the cross product below 0)
    right = left_only & (dx * (y - y1) - dy * (x - x1) < 0)
    d = np.where(right, np.inf, d)
    xs, ys = dome(radius)
    want = np.where(d < radius, np.interp(np.minimum(d, radius), xs, ys), np.nan)
    unit = h["zunit"]
    edge = np.abs(d - radius) <= EDGE
    edge_top = np.interp(radius - EDGE, xs, ys) / unit + 1
    errors = []
    for r in range(rows):
        for c in range(cols):
            got = cells[r, c]
            w = want[r, c]
            if right[r, c]:
                ok = got == check_relief.NO16
            elif not ends and near_end[r, c] and got != check_relief.NO16:
                w = np.interp(min(d_end[r, c], radius), xs, ys)
                ok = abs(got - w / unit) <= 1 or abs(d_end[r, c] - radius) <= EDGE
            elif edge[r, c]:
                ok = got == check_relief.NO16 or -1 <= got <= edge_top
            elif np.isnan(w):
                ok = got == check_relief.NO16
            else:
                ok = got != check_relief.NO16 and abs(got - w / unit) <= 1
            if not ok:
                errors.append(f"cell ({c}, {r}) at ({x[r, c]:.3f}, {y[r, c]:.3f}): {got}, want "
                              + ("none" if np.isnan(w) else f"{w / unit:.2f}"))
    for e in errors[:20]:
        print(e)
    return 1 if errors else 0


def mirror(args):
    _, one = grid(args[0])
    _, two = grid(args[1])
    row = int(args[2])
    k = min(one.shape[0] - 1 - row, row)
    flipped = two[row - k:row][::-1]  # rows row - 1 down to row - k
    errors = [f"row {row} + {i + 1}: {list(one[row + 1 + i])} against {list(flipped[i])}"
              for i in range(k) if not np.array_equal(one[row + 1 + i], flipped[i])]
    if one.shape != two.shape:
        errors.insert(0, f"grids {one.shape} and {two.shape}")
    for e in errors[:20]:
        print(e)
    return 1 if errors else 0


if __name__ == "__main__":
    modes = {"segment": segment, "mirror": mirror}
    if len(sys.argv) < 2 or sys.argv[1] not in modes:
        sys.exit(__doc__)
    sys.exit(modes[sys.argv[1]](sys.argv[2:]))
