#!/usr/bin/python3
"""Checks the relief of the hammer and ellipse session with numpy.

  check_hammer_ellipse.py RELIEF PLATE
      RELIEF is the 16-bit relief (every cell 0 before) after, merged by
      adding: the hammer blows inside the closed contour of PLATE (13-byte
      records) with seed 5, radii 4, variations 0, spacings 9, level 1,
      lower limit 0 and the cubic profile, laid on their exact grid and cut
      at the contour (check_textures.py's field); then the ellipse at the
      relief's centre with R1 = R2 = 10 and the stored height -2, a dome of
      sqrt(100 - d^2) - 8 within radius 6. Every cell may be one Z unit off,
      and a cell of a blow or beside one 0.02 mm more: the program traces
      each blow's outline as a polygon at the display's arc resolution.
      Prints "blows B dome D".

Exit 0 when everything matches, 1 with one line per difference (at most 20).
"""
import os
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "relief_textures"))
sys.path.insert(0, os.path.join(HERE, "..", "relief_operations"))
sys.path.insert(0, os.path.join(HERE, "..", "relief_core"))
import check_cylinder  # noqa: E402
import check_relief  # noqa: E402
import check_textures  # noqa: E402


def main(argv):
    if len(argv) != 3:
        print(__doc__)
        return 2
    h, after = check_cylinder.grid(argv[1])
    rings = check_cylinder.contours(argv[2])
    empty = np.zeros_like(after)
    blows_src, blows = check_textures.hammer_cells(h, rings, 1, 0, 4, 4, 0, 0, 5, 9, 9, 5)
    hammered, _ = check_relief.merge16(blows_src, empty, 4, h["zunit"], 0)
    cx = h["ox"] + (h["cols"] - 1) * h["stepx"] / 2
    cy = h["oy"] + (h["rows"] - 1) * h["stepy"] / 2
    dome = check_textures.ellipse_cells(h, cx, cy, -2, 10, 10)
    want, _ = check_relief.merge16(dome, hammered, 4, h["zunit"], 0)
    # The dome by its plain formula too.
    x, y = check_cylinder.cell_centres(h)
    d2 = (x - cx) ** 2 + (y - cy) ** 2
    plain = np.where(d2 < 36, np.rint((np.sqrt(np.maximum(100 - d2, 0)) - 8) / np.float32(h["zunit"])), NO)
    ok = check_cylinder.report(np.argwhere((dome != check_relief.NO16) != (plain != NO)),
                               lambda r, c: f"footprint: file row {r} column {c}")
    ok &= check_cylinder.report(np.argwhere((plain != NO) & (np.abs(dome - plain) > 1)),
                                lambda r, c: f"dome: file row {r} column {c}: {dome[r, c]} != {plain[r, c]}")
    near = blows_src != check_relief.NO16
    grown = near.copy()
    grown[1:, :] |= near[:-1, :]
    grown[:-1, :] |= near[1:, :]
    grown[:, 1:] |= near[:, :-1]
    grown[:, :-1] |= near[:, 1:]
    slack = 1 + np.where(grown, np.ceil(0.02 / np.float32(h["zunit"])), 0)
    ok &= check_cylinder.report(np.argwhere(np.abs(after - want) > slack),
                                lambda r, c: f"file row {r} column {c}: {after[r, c]} != {want[r, c]}")
    print(f"blows {blows} dome {int((dome != check_relief.NO16).sum())}")
    return 0 if ok else 1


NO = -99999

if __name__ == "__main__":
    sys.exit(main(sys.argv))
