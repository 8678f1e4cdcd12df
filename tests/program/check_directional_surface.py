#!/usr/bin/python3
"""Recomputes the directional surface at angle 0 with numpy and compares it with the relief the
program wrote.

  check_directional_surface.py RELIEF STORE PROFILE LOWER
      Angle 0: the spans are vertical, each from the contours' upper
      crossing P1 down to the lower one at the cell's x; the profile
      (PROFILE, a curve file of 9-byte records, linear between its points,
      its last height beyond) is stretched to the span's length L and its
      heights scaled by L / profile length: a cell at distance d below P1
      takes profile(d x length / L) x L / length + LOWER. The samples
      along a span lie L / B apart (B = round(L / step) + 1), so a cell
      holds the height of a distance within half a step Y of its own; it
      must lie between the heights of d - step and d + step (one Z unit of
      rounding either way). No scale curve.
  RELIEF is the 16-bit relief after the operation on an empty relief (mode
  add), STORE the closed contours. Cells whose centre lies inside the
  contours by more than a step are checked; cells outside must stay 0.

Exit 0 when everything matches, 1 with one line per difference (at most 20).
"""
import os
import sys

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "relief_operations"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "relief_core"))
import check_cylinder as cyl  # noqa: E402


def main(argv):
    relief, store, profile, lower = argv[1], argv[2], argv[3], float(argv[4])
    h, after = cyl.grid(relief)
    px, py = cyl.profile(profile)
    px = px - px[0]
    length = float(px[-1])
    rings = cyl.contours(store)
    x, y = cyl.cell_centres(h)
    odd, near = cyl.inside_and_margin(rings, x, y)
    sure = near > 1.0 * max(h["stepx"], h["stepy"])
    zunit = np.float64(np.float32(h["zunit"]))
    ok = cyl.report(np.argwhere(~odd & (near > 0.75 * h["stepx"]) & (after != 0)),
                    lambda r, c: f"outside: file row {r} column {c}: {after[r, c]} != 0")
    bad = []
    inside = np.argwhere(odd & sure)
    if len(inside) < 100:
        print("a fixture too small to show anything")
        return 1
    spans = {}
    for r, c in inside:
        cx = float(x[r, c])
        if c not in spans:
            ys = []
            for ring in rings:
                for (x1, y1), (x2, y2) in zip(ring, ring[1:]):
                    if x1 != x2 and min(x1, x2) <= cx < max(x1, x2):
                        ys.append(y1 + (cx - x1) * (y2 - y1) / (x2 - x1))
            spans[c] = (max(ys), min(ys))
        top, bottom = spans[c]
        span = top - bottom
        d = top - float(y[r, c])
        step = h["stepy"]
        heights = [np.interp(max(dd, 0) * length / span, px, py) * span / length + lower for dd in (d - step, d, d + step)]
        low, high = min(heights) / zunit - 1, max(heights) / zunit + 1
        if not (low <= after[r, c] <= high):
            bad.append(f"file row {r} column {c}: {after[r, c]} beyond {low:.1f} .. {high:.1f}")
    for line in bad[:20]:
        print(line)
    return 0 if ok and not bad else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
