#!/usr/bin/python3
"""Recomputes the area interpolation with numpy.

  check_interpolation.py IN OUT X0 Y0 X1 Y1
      OUT must be IN with the box's cells replaced by numpy linspace ramps
      (rounded halves to even) between the cells bordering the box across
      its shorter side: rows from column x0 - 1 (x0 at the edge) to x1 when
      the box is taller than wide, else columns from row y0 - 1 (y0 at the
      edge) to y1; ramps with an end without height stay. Every other cell
      and the header unchanged.

  check_interpolation.py apply IN OUT X0 Y0 X1 Y1
      writes IN with the box ramped so into OUT.

Exit 0 when everything matches, 1 with one line per difference.
"""
import sys

import numpy as np

NO_HEIGHT = -32767


def cells(raw):
    rows = int(np.frombuffer(raw, "<u2", 1, 2)[0])
    cols = int(np.frombuffer(raw, "<u2", 1, 4)[0])
    return np.frombuffer(raw, "<i2", rows * cols, 128).reshape(rows, cols).astype(np.int64)


def ramp(s, t, n):
    return np.round(np.linspace(s, t, n + 1))[1:-1]


def ramped(a, x0, y0, x1, y1):
    want = a.copy()
    if x1 - x0 < y1 - y0:
        s0 = x0 - 1 if x0 > 0 else x0
        for r in range(y0, y1 + 1):
            s, t = a[r, s0], a[r, x1]
            if x1 - s0 >= 2 and s != NO_HEIGHT and t != NO_HEIGHT:
                want[r, s0 + 1:x1] = ramp(s, t, x1 - s0)
    else:
        s0 = y0 - 1 if y0 > 0 else y0
        for c in range(x0, x1 + 1):
            s, t = a[s0, c], a[y1, c]
            if y1 - s0 >= 2 and s != NO_HEIGHT and t != NO_HEIGHT:
                want[s0 + 1:y1, c] = ramp(s, t, y1 - s0)
    return want


def apply(src, out, x0, y0, x1, y1):
    raw = open(src, "rb").read()
    want = ramped(cells(raw), x0, y0, x1, y1)
    with open(out, "wb") as f:
        f.write(raw[:128])
        f.write(want.astype("<i2").tobytes())
    return 0


def main(src, out, x0, y0, x1, y1):
    raw_in, raw_out = open(src, "rb").read(), open(out, "rb").read()
    if raw_in[:128] != raw_out[:128]:
        print("header changed")
        return 1
    a, got = cells(raw_in), cells(raw_out)
    want = ramped(a, x0, y0, x1, y1)
    bad = np.argwhere(got != want)
    for r, c in bad[:20]:
        print(f"row {r} column {c}: {got[r, c]} != {want[r, c]}")
    return 1 if len(bad) else 0


if __name__ == "__main__":
    if sys.argv[1] == "apply":
        sys.exit(apply(sys.argv[2], sys.argv[3], *map(int, sys.argv[4:8])))
    sys.exit(main(sys.argv[1], sys.argv[2], *map(int, sys.argv[3:7])))
