#!/usr/bin/env python3
"""The cells a relief placement should write, computed with numpy from the
insert file alone (bilinear over the insert's own rows, the work cell's
centre turned back into the insert's frame).

usage: insert_reference.py INSERT ROWS COLS STEPX STEPY ORIGINX ORIGINY ZUNIT
                           PX PY PZ SX SY SZ ANGLE ADDLOWEST

Prints, in grid order (row 0 at origin Y), one line per work row: for each
cell "value:inner" where value is the cell the placement gives (-32767:
none) and inner is 1 when the cell's centre lies more than one work step
inside the placed rectangle (cells at the rectangle's edge may or may not
be reached by the scan, their value when written must still match)."""
import math
import sys

import numpy as np


def main():
    a = sys.argv[1:]
    data = open(a[0], "rb").read()
    head = np.frombuffer(data[:128], dtype=np.uint8)
    rows = int(np.frombuffer(data[2:4], "<u2")[0])
    cols = int(np.frombuffer(data[4:6], "<u2")[0])
    lowest = int(np.frombuffer(data[6:8], "<i2")[0])
    step_x, step_y, z_unit = (float(v) for v in np.frombuffer(data[10:22], "<f4"))
    lowest_height = float(np.frombuffer(data[34:38], "<f4")[0])
    assert head.size == 128
    cells = np.frombuffer(data[128:128 + rows * cols * 2], "<i2").reshape(rows, cols).astype(np.int64)
    wr, wc = int(a[1]), int(a[2])
    wsx, wsy, wox, woy, wz = (float(v) for v in a[3:8])
    px, py, pz, sx, sy, sz, angle = (float(v) for v in a[8:15])
    add_lowest = a[15] == "1"

    k = z_unit / wz * sz
    o = round(pz / wz)
    if add_lowest:
        o += round(lowest_height * sz / wz)
    above = cells - lowest
    empty = (cells == -32767) | (above < 0)

    jj, ii = np.mgrid[0:wr, 0:wc]
    x = wox + ii * wsx
    y = woy + jj * wsy
    c, s = math.cos(-angle), math.sin(-angle)
    dx, dy = x - px, y - py
    xr = px + dx * c - dy * s
    yr = py + dx * s + dy * c
    u = (xr - px) / sx
    v = (yr - py) / sy
    qu, qv = u / step_x, v / step_y
    ok = (qu >= -0.001) & (qv >= -0.001) & (qu < cols) & (qv < rows)
    ca = np.trunc(np.where(ok, qu, 0) - 0.001).astype(np.int64)
    cj = np.trunc(np.where(ok, qv, 0) - 0.001).astype(np.int64)
    b = rows - 1 - cj
    ok &= (ca >= 0) & (ca < cols - 1) & (b > 0) & (b <= rows - 1)
    ca = np.where(ok, ca, 0)
    b = np.where(ok, b, 1)
    cj = np.where(ok, cj, 0)
    lo0, lo1 = above[b, ca], above[b, ca + 1]
    up0, up1 = above[b - 1, ca], above[b - 1, ca + 1]
    ok &= ~(empty[b, ca] | empty[b, ca + 1] | empty[b - 1, ca] | empty[b - 1, ca + 1])
    fx, fy = qu - ca, qv - cj
    g = lo0 + (lo1 - lo0) * fx
    h = up0 + (up1 - up0) * fx
    value = np.rint((g + (h - g) * fy) * k)
    ok &= value > 0
    out = np.clip(value + o, -32766, 32767)
    out = np.where(ok, out, -32767).astype(np.int64)

    width, depth = (cols - 1) * step_x * abs(sx), (rows - 1) * step_y * abs(sy)
    ul, vl = (xr - px) * np.sign(sx), (yr - py) * np.sign(sy)
    margin = max(wsx, wsy)
    inner = (ul > margin) & (ul < width - margin) & (vl > margin) & (vl < depth - margin)
    for r in range(wr):
        print(" ".join(f"{out[r, q]}:{int(inner[r, q])}" for q in range(wc)))


main()
