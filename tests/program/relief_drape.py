#!/usr/bin/env python3
"""Writes the relief of the draping sessions and checks what they wrote, with numpy.

write RELIEF: a 16-bit relief (128-byte header, rows of int16, the first row the highest y) of 21 rows x 41
    columns at 0.5 mm from (0, 0), Z unit 0.01, the height equal to x (a 45 degree slope along X).
drape RELIEF PATHFILE PLUNGE: every type-12 record of the path file (after its 12-record tool header) has
    z = the relief's bilinear depth below its highest cell at (x, y) + PLUNGE, within 1e-4 mm; prints
    "points N length L" (L the 3D length through the points, from the plunge at the start on).
ring PROFILE PATHFILE CX CY PLUNGE: every type-12 record of the path file (after its tool header) has z = the
    ring depth of the profile file (radius x, height y; T its highest y) at its distance from (CX, CY) + PLUNGE:
    the first profile index i >= 1 with x_i >= r, P = point i - 1, g = max(r - P.x, 1e-4), h = max(x_i - P.x, g),
    depth = T - (P.y + (y_i - P.y) g / h), 0 beyond the last radius; prints "points N".
"""
import struct
import sys

import numpy as np

RECORD = np.dtype([("type", "u1"), ("x", "<f4"), ("y", "<f4"), ("z", "<f4")])
ROWS, COLS, STEP, UNIT = 21, 41, 0.5, 0.01


def write_relief(name, cells, step, unit, comment):
    """The 16-bit relief file of cells (rows of int16, the first row the highest y) at step mm from (0, 0)."""
    rows, cols = cells.shape
    head = struct.pack("<BBHHhh8f", 2, 2, rows, cols, int(cells.min()), int(cells.max()), step, step, unit,
                       0.0, 0.0, 0.0, float(cells.min()) * unit, float(cells.max()) * unit)
    head += bytes(9) + bytes(4) + bytes(9) + bytes([len(comment)]) + comment
    head += bytes(128 - len(head))
    assert len(head) == 128
    with open(name, "wb") as f:
        f.write(head + cells.tobytes())


def write(name):
    x = np.arange(COLS) * STEP
    write_relief(name, np.tile(np.round(x / UNIT).astype("<i2"), (ROWS, 1)), STEP, UNIT, b"SLOPE")


def read_relief(name):
    data = open(name, "rb").read()
    rows, cols = struct.unpack_from("<HH", data, 2)
    high = struct.unpack_from("<h", data, 8)[0]
    sx, sy, unit, ox, oy = struct.unpack_from("<5f", data, 10)
    cells = np.frombuffer(data, dtype="<i2", offset=128, count=rows * cols).reshape(rows, cols).astype(float)
    return cells[::-1], high, sx, sy, unit, ox, oy  # row 0 now the lowest y


def depth(relief, x, y):
    cells, high, sx, sy, unit, ox, oy = relief
    u = (x - ox) / sx
    v = (y - oy) / sy
    c = np.clip(np.floor(u), 0, cells.shape[1] - 2).astype(int)
    r = np.clip(np.floor(v), 0, cells.shape[0] - 2).astype(int)
    fx, fy = u - c, v - r
    a = cells[r, c] + (cells[r, c + 1] - cells[r, c]) * fx
    b = cells[r + 1, c] + (cells[r + 1, c + 1] - cells[r + 1, c]) * fx
    inside = (u >= 0) & (u <= cells.shape[1] - 1) & (v >= 0) & (v <= cells.shape[0] - 1)
    return np.where(inside, (high - (a + (b - a) * fy)) * unit, 0.0)


def drape(relief_name, path_name, plunge):
    relief = read_relief(relief_name)
    data = open(path_name, "rb").read()
    recs = np.frombuffer(data[: len(data) // 13 * 13], dtype=RECORD)
    pts = recs[12:]
    pts = pts[pts["type"] == 12]
    if len(pts) < 2:
        print(f"too few points: {len(pts)}")
        return 1
    x, y, z = (pts[k].astype(float) for k in ("x", "y", "z"))
    want = depth(relief, x, y) + float(plunge)
    bad = np.abs(z - want) > 1e-4
    for i in np.nonzero(bad)[0][:10]:
        print(f"point {i} at {x[i]:.4f} {y[i]:.4f}: z {z[i]:.5f} wanted {want[i]:.5f}")
    length = np.sum(np.sqrt(np.diff(x) ** 2 + np.diff(y) ** 2 + np.diff(z) ** 2))
    print(f"points {len(pts)} length {length:.6f}")
    return 1 if bad.any() else 0


def ring(profile_name, path_name, cx, cy, plunge):
    data = open(profile_name, "rb").read()
    prof = np.frombuffer(data[: len(data) // 13 * 13], dtype=RECORD)
    px, py = prof["x"].astype(float), prof["y"].astype(float)
    kinds = (prof["type"] >= 10) & (prof["type"] <= 12)
    top = py[kinds].max()
    data = open(path_name, "rb").read()
    recs = np.frombuffer(data[: len(data) // 13 * 13], dtype=RECORD)[12:]
    pts = recs[recs["type"] == 12]
    x, y, z = (pts[k].astype(float) for k in ("x", "y", "z"))
    r = np.hypot(x - float(cx), y - float(cy))
    n = len(px) - 1
    i = np.searchsorted(px[1:], r, side="left") + 1  # the profile's radii rise
    i = np.minimum(i, n)
    g = np.maximum(r - px[i - 1], 1e-4)
    h = np.maximum(px[i] - px[i - 1], g)
    depth = top - (py[i - 1] + (py[i] - py[i - 1]) * g / h)
    depth = np.where(px[i] < r, 0.0, depth) + float(plunge)
    bad = np.abs(z - depth) > 1e-4
    for k in np.nonzero(bad)[0][:10]:
        print(f"point {k} at {x[k]:.4f} {y[k]:.4f} r {r[k]:.4f}: z {z[k]:.5f} wanted {depth[k]:.5f}")
    print(f"points {len(pts)}")
    return 1 if bad.any() or len(pts) < 2 else 0


if __name__ == "__main__":
    if sys.argv[1] == "write":
        write(sys.argv[2])
        sys.exit(0)
    if sys.argv[1] == "ring":
        sys.exit(ring(*sys.argv[2:7]))
    sys.exit(drape(sys.argv[2], sys.argv[3], sys.argv[4]))
