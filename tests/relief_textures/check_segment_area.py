#!/usr/bin/python3
"""Checks the segment area's sweep with numpy against the reliefs the program wrote.

  check_segment_area.py CASE [CASE ...]
      Each CASE is one argument of blank-separated fields:
      "RELIEF BEFORE STORE TOP LENGTH".
      RELIEF is the 16-bit relief after the segment area of the polylines in
      STORE (13-byte records; type 11 and pen-up marks start a polyline)
      with a profile falling straight from TOP at distance 0 to 0 at LENGTH
      and lower limit 0, merged by the maximum into the flat relief BEFORE.
      A falling profile makes every band, wedge and cap together give each
      cell the profile height at its distance d from the nearest segment:
      the table height TOP - TOP / LENGTH * i * step with i = trunc(d / step)
      and step = LENGTH / 9999, in Z units rounded, within one unit. Cells
      at LENGTH plus a cell diagonal or farther must be unchanged. Prints
      "case K raised N" per case: the cells that rose.

Exit 0 when everything matches, 1 with one line per difference (at most 20).
"""
import os
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "relief_operations"))
sys.path.insert(0, os.path.join(HERE, "..", "relief_core"))
import check_cylinder  # noqa: E402


def check_case(k, fields):
    name, before_name, store = fields[:3]
    top, length = float(fields[3]), float(fields[4])
    h, got = check_cylinder.grid(name)
    before = check_cylinder.grid(before_name)[1]
    x, y = check_cylinder.cell_centres(h)
    d = np.full(x.shape, np.inf)
    for line in check_cylinder.contours(store):
        if len(line) == 1:
            d = np.minimum(d, np.hypot(x - line[0][0], y - line[0][1]))
        for (x1, y1), (x2, y2) in zip(line, line[1:]):
            d = np.minimum(d, check_cylinder.segment_distance(x, y, x1, y1, x2, y2))
    step = np.float32(length / 9999)
    index = np.floor(d / step)
    height = top - top / length * index * step
    want = before + np.rint(height / h["zunit"])
    near = d < length
    far = d >= length + np.hypot(h["stepx"], h["stepy"])
    bad = check_cylinder.cells_of(near & (np.abs(got - want) > 1)) + check_cylinder.cells_of(far & (got != before))
    ok = check_cylinder.report(bad, lambda r, c: f"case {k} row {r} col {c}: got {got[r, c]} want "
                               f"{want[r, c] if near[r, c] else before[r, c]} distance {d[r, c]:.3f}")
    print(f"case {k} raised {int((got > before).sum())}")
    return ok


if __name__ == "__main__":
    sys.exit(check_cylinder.run_cases(sys.argv, check_case))
