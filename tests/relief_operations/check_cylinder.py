#!/usr/bin/python3
"""Recomputes the contour cylinder and the relief recompute with numpy and
compares them with the files the program wrote.

  check_cylinder.py cells RELIEF BEFORE STORE PROFILE LOWER AX1 AY1 AX2 AY2 MODE
      RELIEF is the 16-bit relief after one contour cylinder, BEFORE the
      relief before it (same grid; 0: every cell 0). STORE holds the closed contours (13-byte
      records; a type-10 record with z <= -10000 starts a further contour),
      PROFILE the profile curve (".PLI"/".H2R" 9-byte, other 13-byte records;
      types 135-139 are the editor's and left out). A cell whose centre lies
      inside the contours (even-odd) takes the profile's height at the
      centre's distance from the axis segment (linear between the curve's
      points; at and past the curve's end its last height, at least 0.001),
      plus LOWER, in Z units; heights of 0.0005 or less give none. That cell
      is merged into BEFORE by MODE. Cells within 0.75 of a cell step of a
      contour may be either merged or left as if outside; every cell may be
      one Z unit off.
  check_cylinder.py chain RELIEF BEFORE MODE COPY [MODE COPY ...]
      RELIEF is the relief after a recompute with reset that combined the
      operation copies (rows in grid order) in the order given into the empty
      relief (every cell 0 on the grid of BEFORE); modes with bit 7 are left
      out. Cells and the header's lowest and highest value must match.

Exit 0 when everything matches, 1 with one line per difference (at most 20).
"""
import os
import sys

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "relief_core"))
import check_relief  # noqa: E402  (merge16, header, cells)

VECTOR = np.dtype([("type", "u1"), ("x", "<f4"), ("y", "<f4"), ("z", "<f4")])
POINT = np.dtype([("type", "u1"), ("x", "<f4"), ("y", "<f4")])


def grid(name):
    return check_relief.full_header(name), check_relief.grid16(name)[1]


def contours(name):
    rec = np.fromfile(name, dtype=VECTOR)
    rings, ring = [], []
    for r in rec:
        start = r["type"] == 11 or (r["type"] == 10 and r["z"] <= -10000)
        if start and ring:
            rings.append(ring)
            ring = []
        if r["type"] in (10, 11):
            ring.append((float(r["x"]), float(r["y"])))
    if ring:
        rings.append(ring)
    return rings


def profile(name):
    dtype = POINT if os.path.splitext(name)[1].upper() in (".PLI", ".H2R") else VECTOR
    rec = np.fromfile(name, dtype=dtype)
    rec = rec[(rec["type"] < 135) | (rec["type"] > 139)]
    return rec["x"].astype(np.float64), rec["y"].astype(np.float64)


def cell_centres(h):
    # Grid row r lies at origin Y + r * step Y; file row 0 is the top row.
    rows, cols = h["rows"], h["cols"]
    x = h["ox"] + np.arange(cols, dtype=np.float64)[None, :] * h["stepx"]
    y = h["oy"] + np.arange(rows, dtype=np.float64)[::-1, None] * h["stepy"]
    return np.broadcast_arrays(x, y)


def inside_and_margin(rings, x, y):
    odd = np.zeros(x.shape, dtype=bool)
    near = np.full(x.shape, np.inf)
    for ring in rings:
        for (x1, y1), (x2, y2) in zip(ring, ring[1:]):
            if y1 != y2:
                crosses = (y >= min(y1, y2)) & (y < max(y1, y2))
                xs = x1 + (y - y1) * (x2 - x1) / (y2 - y1)
                odd ^= crosses & (x < xs)
            near = np.minimum(near, segment_distance(x, y, x1, y1, x2, y2))
    return odd, near


def segment_distance(x, y, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    squared = dx * dx + dy * dy
    if squared == 0:
        return np.hypot(x - ax, y - ay)
    t = np.clip(((x - ax) * dx + (y - ay) * dy) / squared, 0, 1)
    return np.hypot(x - (ax + t * dx), y - (ay + t * dy))


def report(bad, text):
    for r, c in bad[:20]:
        print(text(r, c))
    return len(bad) == 0


def cells_of(mask):
    """The (row, column) of every cell the mask holds."""
    return [(r, c) for r, c in zip(*np.nonzero(mask))]


def run_cases(argv, check_case):
    """The exit code of the cases in argv[1:], each one argument of words
    checked by check_case(k, words): 0 when every case holds."""
    ok = True
    for k, case in enumerate(argv[1:]):
        ok = check_case(k, case.split()) and ok
    return 0 if ok else 1


def cells_mode(argv):
    after_name, before_name, store, curve = argv[2:6]
    lower, ax1, ay1, ax2, ay2 = (float(v) for v in argv[6:11])
    mode = int(argv[11])
    h, after = grid(after_name)
    if before_name == "0":
        hb, before = {"high": 0}, np.zeros_like(after)
    else:
        hb, before = grid(before_name)
    x, y = cell_centres(h)
    odd, near = inside_and_margin(contours(store), x, y)
    px, py = profile(curve)
    d = segment_distance(x, y, ax1, ay1, ax2, ay2)
    end = max(py[-1], 0.001)
    height = np.where(d < px[-1], np.interp(d, px, py), end)
    value = np.rint((height + lower) / np.float64(np.float32(h["zunit"])))
    source = np.where(height > 0.0005, value, check_relief.NO16).astype(np.int64)
    empty = np.full(source.shape, check_relief.NO16, dtype=np.int64)
    merged, _ = check_relief.merge16(source, before, mode, h["zunit"], hb["high"])
    untouched, _ = check_relief.merge16(empty, before, mode, h["zunit"], hb["high"])
    sure = near > 0.75 * max(h["stepx"], h["stepy"])
    inner = odd & sure
    outer = ~odd & sure
    close = lambda a, b: np.abs(a - b) <= 1
    ok = report(np.argwhere(inner & ~close(after, merged)),
                lambda r, c: f"inside: file row {r} column {c}: {after[r, c]} != {merged[r, c]}")
    ok &= report(np.argwhere(outer & ~close(after, untouched)),
                 lambda r, c: f"outside: file row {r} column {c}: {after[r, c]} != {untouched[r, c]}")
    band = ~sure & ~close(after, merged) & ~close(after, untouched)
    ok &= report(np.argwhere(band), lambda r, c: f"edge: file row {r} column {c}: {after[r, c]}")
    if inner.sum() < 10:
        print(f"only {inner.sum()} cells inside: a fixture too small to show anything")
        ok = False
    return 0 if ok else 1


def chain_mode(argv):
    after_name, before_name = argv[2], argv[3]
    h, after = grid(after_name)
    _, before = grid(before_name)
    relief = np.zeros_like(before)
    high = 0
    for mode, copy in zip(argv[4::2], argv[5::2]):
        mode = int(mode)
        if mode & 128:
            continue
        ch = check_relief.header(copy)
        source = check_relief.cells(copy, "i2", ch["rows"], ch["cols"]).astype(np.int64)[::-1]
        relief, _ = check_relief.merge16(source, relief, mode, h["zunit"], high)
        high = int(relief.max())
    ok = report(np.argwhere(after != relief),
                lambda r, c: f"file row {r} column {c}: {after[r, c]} != {relief[r, c]}")
    if (h["low"], h["high"]) != (int(relief.min()), int(relief.max())):
        print(f"header range {h['low']}..{h['high']} != {relief.min()}..{relief.max()}")
        ok = False
    return 0 if ok else 1


def main(argv):
    if len(argv) >= 12 and argv[1] == "cells":
        return cells_mode(argv)
    if len(argv) >= 6 and argv[1] == "chain" and len(argv) % 2 == 0:
        return chain_mode(argv)
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
