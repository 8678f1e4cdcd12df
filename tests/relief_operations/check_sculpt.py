#!/usr/bin/python3
"""Recomputes sculpt stamps with numpy.

  check_sculpt.py CASE [CASE ...]
      CASE is a little-endian file: 16 float32 (rows, cols, origin x, origin
      y, step x, step y, Z unit, method, radius X, radius Y, apex X, apex Y,
      lower limit, angle in radians, turn, sample count), the profile table
      (length, step, end height, 10000 heights), the samples (x, y, z,
      direction) and the 16-bit cells the stamps gave (work order: row 0 at
      origin y), all stamped into a grid of zeros.

Point tool (method 0): rows with |dy| <= radius Y, columns from
round((x - hw - ox)/sx) to round((x + hw - ox)/sx), hw = rx cos(asin(dy/ry));
d = sqrt(((cx - x) ry/rx)^2 + dy^2); within the table's length the height
heights[trunc(d/step)], taken when above 0.0005: round((height + lower)/Z unit).
Mirror tool (methods 2, 3): the cell turned back by the angle (plus the
direction when turning) into (lx, ly); inside the ellipse; hw = rx sqrt(1 -
(ly/ry)^2), wx = |hw + lx|/(hw(1 + ax)) when that is at most 1, else
|lx - hw|/(hw(1 - ax)); likewise across Y; the table at w (end height from
w = 1); round((sqrt(hx hy) + lower)/Z unit). Highest stamp wins, zeros
elsewhere. Every cell must match within one unit. Exit 0 when all match.
"""
import sys

import numpy as np

HEIGHTS = 10000


def table_at(length, step, end, heights, w):
    idx = np.clip(np.trunc(np.clip(w, 0, None) / step), 0, HEIGHTS - 1).astype(np.int64)
    return np.where(w >= 1, end, heights[idx])


def check(name):
    raw = np.fromfile(name, "<f4", 16)
    rows, cols = int(raw[0]), int(raw[1])
    ox, oy, sx, sy, zu = (float(v) for v in raw[2:7])
    method = int(raw[7])
    rx, ry, ax, ay, lower, angle = (float(v) for v in raw[8:14])
    turn, n = int(raw[14]), int(raw[15])
    tab = np.fromfile(name, "<f4", 3 + HEIGHTS, offset=64).astype(np.float64)
    length, step, end, heights = tab[0], tab[1], tab[2], tab[3:]
    off = 64 + 4 * (3 + HEIGHTS)
    samples = np.fromfile(name, "<f4", 4 * n, offset=off).reshape(n, 4).astype(np.float64)
    got = np.fromfile(name, "<i2", rows * cols, offset=off + 16 * n).reshape(rows, cols).astype(np.int64)
    yy, xx = np.meshgrid(oy + np.arange(rows) * np.float64(sy), ox + np.arange(cols) * np.float64(sx), indexing="ij")
    cc = np.broadcast_to(np.arange(cols), (rows, cols))
    want = np.zeros((rows, cols), np.int64)
    for x, y, _, direction in samples:
        if method == 0:
            dy = yy - y
            inrow = np.abs(dy) <= ry
            hw = rx * np.cos(np.arcsin(np.clip(dy / ry, -1, 1)))
            c0 = np.rint((x - hw - ox) / sx)
            c1 = np.rint((x + hw - ox) / sx)
            d = np.sqrt(((xx - x) * ry / rx) ** 2 + dy**2)
            h = heights[np.clip(np.trunc(d / step), 0, HEIGHTS - 1).astype(np.int64)]
            take = inrow & (cc >= c0) & (cc <= c1) & (d <= length) & (h > 0.0005)
            val = np.rint((h + lower) / zu)
        else:
            a = angle + (direction if turn == 1 else 0)
            wx, wy = xx - x, yy - y
            lx = wx * np.cos(a) + wy * np.sin(a)
            ly = -wx * np.sin(a) + wy * np.cos(a)
            take = (lx / rx) ** 2 + (ly / ry) ** 2 <= 1
            hw = rx * np.sqrt(np.clip(1 - (ly / ry) ** 2, 0, None))
            hh = ry * np.sqrt(np.clip(1 - (lx / rx) ** 2, 0, None))
            with np.errstate(divide="ignore", invalid="ignore"):
                fx = np.where(np.abs(hw + lx) <= hw * (1 + ax), np.abs(hw + lx) / (hw * (1 + ax)),
                              np.abs(lx - hw) / (hw * (1 - ax)))
                fy = np.where(np.abs(hh + ly) <= hh * (1 + ay), np.abs(hh + ly) / (hh * (1 + ay)),
                              np.abs(ly - hh) / (hh * (1 - ay)))
            fx = np.where(hw > 0, fx, 0)
            fy = np.where(hh > 0, fy, 0)
            v = np.sqrt(np.clip(table_at(length, step, end, heights, fx) * table_at(length, step, end, heights, fy),
                                0, None))
            val = np.clip(np.rint((v + lower) / zu), -32767, 32767)
        want = np.where(take, np.maximum(want, val), want)
    bad = np.abs(got - want) > 1
    if bad.any():
        r, c = np.argwhere(bad)[0]
        return f"{name}: {int(bad.sum())} cells differ, first row {r} column {c}: got {got[r, c]} want {want[r, c]}"
    if not (want > 0).any():
        return f"{name}: the case stamps nothing"
    return None


def main():
    failures = [m for m in (check(n) for n in sys.argv[1:]) if m]
    for m in failures:
        print(m)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
