#!/usr/bin/python3
"""Recomputes the free-form surface of a height grid with numpy and compares it with the relief
the program wrote.

  check_grid_surface.py linear RELIEF STORE GRID LOWER
      The linear grid: the vertical line at each cell's x (moved 0.0001 to
      the left while a grid record lies within 1e-5 of it, at most ten
      times) cuts the grid's row segments (a record to the next one that is
      no contour start, 0 < t < 1); the nearest crossing at or above the
      cell's scan line and the nearest below are interpolated in y. A cell
      with both takes round((z + LOWER) / Z unit); one without keeps 0.
  check_grid_surface.py spline RELIEF STORE GRID LOWER
      The spline grid, checked by what a smooth surface read from a fine
      table of it must do: a cell beside a grid point of height h lies
      within a tenth of the grid's height range (and 0.05) of h (+ LOWER),
      and every inside cell within the grid heights widened by a quarter of
      their range.
  RELIEF is the 16-bit relief after the operation on an empty relief (mode
  add), STORE the closed contours, GRID the grid's records (13 bytes; types
  11 and 12). Cells whose centre lies inside the contours are checked,
  cells within 0.75 of a step of a contour may be either, cells outside
  must stay 0; every cell may be one Z unit off. Scan lines lie 0.1 of a
  cell step above the cell centres.

Exit 0 when everything matches, 1 with one line per difference (at most 20).
"""
import os
import sys

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "relief_operations"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "relief_core"))
import check_cylinder as cyl  # noqa: E402


def linear_column(grid, x):
    for _ in range(11):
        if not np.any(np.abs(grid["x"].astype(np.float64) - x) < 1e-5):
            break
        x -= 0.0001
    crossings = []
    for a, b in zip(grid[:-1], grid[1:]):
        if b["type"] == 11 or b["x"] == a["x"]:
            continue
        t = (x - float(a["x"])) / (float(b["x"]) - float(a["x"]))
        if 0 < t < 1:
            crossings.append((float(a["y"]) + t * (float(b["y"]) - float(a["y"])),
                              float(a["z"]) + t * (float(b["z"]) - float(a["z"]))))
    return crossings


def linear_height(crossings, y):
    above = [c for c in crossings if c[0] >= y]
    below = [c for c in crossings if c[0] < y]
    if not above or not below:
        return None
    ya, za = min(above, key=lambda c: c[0])
    yb, zb = max(below, key=lambda c: c[0])
    return zb + (za - zb) * (y - yb) / (ya - yb)


def main(argv):
    kind, relief, store, grid_name, lower = argv[1], argv[2], argv[3], argv[4], float(argv[5])
    h, after = cyl.grid(relief)
    grid = np.fromfile(grid_name, dtype=cyl.VECTOR)
    x, y = cyl.cell_centres(h)
    odd, near = cyl.inside_and_margin(cyl.contours(store), x, y)
    sure = near > 0.75 * max(h["stepx"], h["stepy"])
    zunit = np.float64(np.float32(h["zunit"]))
    scan = y + 0.1 * h["stepy"]
    ok = cyl.report(np.argwhere(~odd & sure & (after != 0)),
                    lambda r, c: f"outside: file row {r} column {c}: {after[r, c]} != 0")
    inside = np.argwhere(odd & sure)
    if len(inside) < 100:
        print("a fixture too small to show anything")
        return 1
    bad = []
    if kind == "linear":
        columns = {}
        for r, c in inside:
            if c not in columns:
                columns[c] = linear_column(grid, float(x[r, c]))
            z = linear_height(columns[c], float(scan[r, c]))
            want = 0 if z is None else int(np.rint((z + lower) / zunit))
            if abs(int(after[r, c]) - want) > 1:
                bad.append(f"file row {r} column {c}: {after[r, c]} != {want}")
    else:
        points = grid[grid["type"] == 12]
        low, high = float(points["z"].min()), float(points["z"].max())
        margin = (high - low) / 4
        got = after.astype(np.float64) * zunit - lower
        for r, c in inside:
            if not (low - margin - zunit <= got[r, c] <= high + margin + zunit):
                bad.append(f"file row {r} column {c}: {got[r, c]:.3f} beyond {low - margin:.3f} .. {high + margin:.3f}")
        for p in points:
            d = np.hypot(x - p["x"], scan - p["y"])
            r, c = np.unravel_index(np.argmin(np.where(odd & sure, d, np.inf)), d.shape)
            if d[r, c] < max(h["stepx"], h["stepy"]) and abs(got[r, c] - p["z"]) > 0.05 + (high - low) / 10:
                bad.append(f"beside grid point ({p['x']:.3f}, {p['y']:.3f}, {p['z']:.3f}): {got[r, c]:.3f}")
    for line in bad[:20]:
        print(line)
    return 0 if ok and not bad else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
