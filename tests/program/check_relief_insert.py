#!/usr/bin/env python3
"""Checks of the relief placement run, with numpy alone.

dome OUT.HRL                      writes the 21 x 21 dome insert (1 mm cells,
                                  Z unit 0.001, heights 0..5 mm above a rim at 0)
placed RELIEF DOME PX PY          the relief holds the dome placed at (PX, PY),
                                  unturned, unscaled, by ADD over a flat relief:
                                  every cell whose centre lies inside the placed
                                  rectangle by more than one cell holds the flat
                                  value plus round(k x bilinear dome height), the
                                  cells on its edge that or the flat value, every
                                  other cell the flat value"""
import sys

import numpy as np


def read(path):
    data = open(path, "rb").read()
    rows = int(np.frombuffer(data[2:4], "<u2")[0])
    cols = int(np.frombuffer(data[4:6], "<u2")[0])
    lowest = int(np.frombuffer(data[6:8], "<i2")[0])
    sx, sy, zu, ox, oy = (float(v) for v in np.frombuffer(data[10:30], "<f4"))
    cells = np.frombuffer(data[128:128 + rows * cols * 2], "<i2").reshape(rows, cols).astype(np.int64)
    return cells, lowest, sx, sy, zu, ox, oy


def dome(path):
    r, c = np.mgrid[0:21, 0:21]
    cells = np.maximum(0, np.rint(5000 * (1 - ((r - 9.0) ** 2 + (c - 12.0) ** 2) / 72.0))).astype("<i2")
    head = bytearray(128)
    head[0], head[1] = 2, 2
    head[2:4] = np.uint16(21).tobytes()
    head[4:6] = np.uint16(21).tobytes()
    head[6:8] = np.int16(0).tobytes()
    head[8:10] = np.int16(cells.max()).tobytes()
    head[10:38] = np.array([1, 1, 0.001, 0, 0, 0, 0, cells.max() * 0.001], "<f4").tobytes()
    open(path, "wb").write(bytes(head) + cells.tobytes())


def placed(relief_path, dome_path, px, py):
    relief, _, sx, sy, zu, ox, oy = read(relief_path)
    insert, ilow, isx, isy, izu, _, _ = read(dome_path)
    above = insert - ilow
    rows, cols = relief.shape
    grid = relief[::-1]                         # row 0 at origin Y
    flat = np.bincount((grid - grid.min()).ravel()).argmax() + grid.min()
    k = izu / zu
    ir, ic = insert.shape
    width, depth = (ic - 1) * isx, (ir - 1) * isy
    bad = []
    for j in range(rows):
        for i in range(cols):
            x, y = ox + i * sx, oy + j * sy
            u, v = x - px, y - py
            want = flat
            qu, qv = u / isx, v / isy
            if -0.001 <= qu < ic and -0.001 <= qv < ir:
                a, jj = int(np.trunc(qu - 0.001)), int(np.trunc(qv - 0.001))
                b = ir - 1 - jj
                if 0 <= a < ic - 1 and 0 < b <= ir - 1:
                    fx, fy = qu - a, qv - jj
                    g = above[b, a] + (above[b, a + 1] - above[b, a]) * fx
                    h = above[b - 1, a] + (above[b - 1, a + 1] - above[b - 1, a]) * fx
                    value = np.rint((g + (h - g) * fy) * k)
                    if value > 0:
                        want = flat + value
            got = grid[j, i]
            inner = sx < u < width - sx and sy < v < depth - sy
            edge = -sx <= u <= width + sx and -sy <= v <= depth + sy
            ok = abs(got - want) <= 1 if (inner or not edge) else (abs(got - want) <= 1 or got == flat)
            if not ok:
                bad.append((i, j, int(got), int(want)))
    if bad:
        print("cells off:", len(bad), bad[:8])
        sys.exit(1)
    raised = int(np.sum(grid != flat))
    if raised < 200:
        print("too few cells raised:", raised)
        sys.exit(1)
    print("ok", raised)


if sys.argv[1] == "dome":
    dome(sys.argv[2])
elif sys.argv[1] == "placed":
    placed(sys.argv[2], sys.argv[3], float(sys.argv[4]), float(sys.argv[5]))
