#!/usr/bin/python3
"""Recomputes stamped symbol shapes with numpy and compares them with the
work cells the program wrote.

  check_shapes.py CASE...
      GRID is the work buffer as int16 cells in grid order (row 0 at y 0,
      cells CELL mm apart from (0, 0)), empty (-32767) before the stamp;
      SHAPES the shape's records (13 bytes: type, x, y, z; type 11 starts a
      stroke or outline, type 10 continues it).
    "strokes,GRID,ROWS,COLS,CELL,ZUNIT,SHAPES,R"
      A dome of radius R (sqrt(R^2 - d^2)) swept along every stroke with
      round ends, ridges by their maximum: a cell at distance d < R - 0.15
      from the nearest stroke holds the dome at d within two Z units; a cell
      farther than R + 0.15 from every stroke is empty.
    "outline,GRID,ROWS,COLS,CELL,ZUNIT,SHAPES,SLOPE,LENGTH,OFFSET"
      The nearest-distance relief of the outlines (even-odd inside): a cell
      inside, more than 0.75 cell from every outline, holds
      round((SLOPE x min(d, LENGTH) + OFFSET) / ZUNIT) within the error of
      one cell of distance; a cell outside by more than 0.75 cell is empty.
  Prints "cases N cells C" (C the cells that had to hold a height).

Exit 0 when everything matches, 1 with one line per difference (at most 20).
"""
import sys

import numpy as np

VECTOR = np.dtype([("t", "u1"), ("x", "<f4"), ("y", "<f4"), ("z", "<f4")])
NO16 = -32767


def polylines(name):
    recs = np.fromfile(name, dtype=VECTOR)
    lines = []
    for r in recs:
        if r["t"] == 11:
            lines.append([(float(r["x"]), float(r["y"]))])
        elif r["t"] == 10 and lines:
            lines[-1].append((float(r["x"]), float(r["y"])))
    return lines


def distance(px, py, lines):
    best = np.full(px.shape, np.inf)
    for line in lines:
        for (x1, y1), (x2, y2) in zip(line, line[1:]):
            dx, dy = x2 - x1, y2 - y1
            ll = dx * dx + dy * dy
            t = np.zeros(px.shape) if ll == 0 else np.clip(((px - x1) * dx + (py - y1) * dy) / ll, 0, 1)
            best = np.minimum(best, np.hypot(px - (x1 + t * dx), py - (y1 + t * dy)))
    return best


def inside(px, py, lines):
    odd = np.zeros(px.shape, dtype=bool)
    for line in lines:
        # A sampled circle ends within float rounding of its start: closed.
        if len(line) > 2 and abs(line[-1][0] - line[0][0]) < 1e-4 and abs(line[-1][1] - line[0][1]) < 1e-4:
            line = line[:-1] + [line[0]]
        for (x1, y1), (x2, y2) in zip(line, line[1:]):
            if y1 == y2:
                continue
            cross = ((y1 <= py) & (py < y2)) | ((y2 <= py) & (py < y1))
            xc = x1 + (py - y1) * (x2 - x1) / (y2 - y1)
            odd ^= cross & (px < xc)
    return odd


def main(argv):
    problems, cells = [], 0
    for case in argv:
        f = case.split(",")
        mode, rows, cols, cell, zu = f[0], int(f[2]), int(f[3]), float(f[4]), float(f[5])
        grid = np.fromfile(f[1], "<i2").reshape(rows, cols).astype(np.int64)
        lines = polylines(f[6])
        jj, ii = np.mgrid[0:rows, 0:cols]
        px, py = ii * cell, jj * cell
        d = distance(px, py, lines)
        if mode == "strokes":
            r = float(f[7])
            want = np.rint(np.sqrt(np.maximum(r * r - d * d, 0)) / zu)
            must = d < r - 0.15
            bad = (must & (np.abs(grid - want) > 2)) | ((d > r + 0.15) & (grid != NO16))
        else:
            slope, length, offset = float(f[7]), float(f[8]), float(f[9])
            ins = inside(px, py, lines)
            want = np.rint((slope * np.minimum(d, length) + offset) / zu)
            must = ins & (d > 0.75 * cell)
            bad = (must & (np.abs(grid - want) > slope * cell / zu + 1)) | (~ins & (d > 0.75 * cell) & (grid != NO16))
        cells += int(must.sum())
        if must.sum() == 0:
            problems.append(f"{case}: no cell to tell")
        for j, i in list(zip(*np.nonzero(bad)))[:5]:
            problems.append(f"{case}: cell ({i}, {j}) d {d[j, i]:.3f} holds {grid[j, i]}, numpy {want[j, i]:.0f}")
    for p in problems[:20]:
        print(p)
    print(f"cases {len(argv)} cells {cells}")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
