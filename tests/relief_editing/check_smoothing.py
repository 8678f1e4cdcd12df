#!/usr/bin/python3
"""Recomputes the relief smoothing with numpy.

  check_smoothing.py smooth IN OUT i2|f4 SIZE
      OUT must hold IN smoothed with the 5 x 5 (SIZE 5) or 7 x 7 (SIZE 7)
      kernel: the first and last k rows and cells as in IN, every other cell
      within one unit (16-bit) or 0.001 mm (float) of the weighted mean.

Exit 0 when everything matches, 1 with one line per difference.
"""
import sys

import numpy as np

K5 = np.array([[0.007, 0.07, 0.213, 0.07, 0.007],
               [0.07, 0.487, 0.7, 0.487, 0.07],
               [0.213, 0.7, 1, 0.7, 0.213],
               [0.07, 0.487, 0.7, 0.487, 0.07],
               [0.007, 0.07, 0.213, 0.07, 0.007]])
K7 = np.array([[0, 0.017, 0.088, 0.123, 0.088, 0.017, 0],
               [0.017, 0.167, 0.282, 0.443, 0.282, 0.167, 0.017],
               [0.088, 0.282, 0.668, 0.815, 0.668, 0.282, 0.088],
               [0.123, 0.443, 0.815, 1, 0.815, 0.443, 0.123],
               [0.088, 0.282, 0.668, 0.815, 0.668, 0.282, 0.088],
               [0.017, 0.167, 0.282, 0.443, 0.282, 0.167, 0.017],
               [0, 0.017, 0.088, 0.123, 0.088, 0.017, 0]])


def cells(name, dtype):
    raw = open(name, "rb").read()
    rows = int(np.frombuffer(raw, "<u2", 1, 2)[0])
    cols = int(np.frombuffer(raw, "<u2", 1, 4)[0])
    return np.frombuffer(raw, "<" + dtype, rows * cols, 128).reshape(rows, cols).astype(np.float64)


def smooth(src, out, dtype, size):
    kernel, divisor = (K7, 12.96) if size == 7 else (K5, 7.188)
    k = kernel.shape[0] // 2
    a = cells(src, dtype)
    got = cells(out, dtype)
    want = a.copy()
    rows, cols = a.shape
    acc = np.zeros((rows - 2 * k, cols - 2 * k))
    for dy in range(-k, k + 1):
        for dx in range(-k, k + 1):
            acc += kernel[dy + k, dx + k] * a[k + dy:rows - k + dy, k + dx:cols - k + dx]
    want[k:rows - k, k:cols - k] = acc / divisor
    limit = 1.0 if dtype == "i2" else 0.001
    edge = np.ones(a.shape, bool)
    edge[k:rows - k, k:cols - k] = False
    ok = True
    for r, c in np.argwhere(edge & (got != a))[:20]:
        print(f"border row {r} column {c}: {got[r, c]} != {a[r, c]}")
        ok = False
    for r, c in np.argwhere(~edge & (np.abs(got - want) > limit))[:20]:
        print(f"row {r} column {c}: {got[r, c]} != {want[r, c]:.4f}")
        ok = False
    return 0 if ok else 1


def main(argv):
    if argv[1] == "smooth":
        return smooth(argv[2], argv[3], argv[4], int(argv[5]))
    print("unknown check", argv[1])
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
