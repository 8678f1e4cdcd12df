#!/usr/bin/env python3
"""Checks the relief an STL plate became, with numpy.

plate RELIEF ANGLE COMMENT: the plate 0..40 x 0..10 mm rising from z 0 at x 0 to z 10 at x 40, turned by ANGLE
degrees (counter-clockwise) in the XY plane about its box centre (20, 5, 5): every cell whose centre lies
0.5 mm or more inside the turned plate holds the plate's height there within 2 Z units and 0.05 mm; the
relief's comment is COMMENT.

hemisphere RELIEF CX CY RADIUS: every cell more than 1 mm inside the circle holds the hemisphere's height
sqrt(RADIUS^2 - d^2) within one cell's slope, two Z units and 0.03 mm.
"""
import struct
import sys

import numpy as np


def hemisphere(data, cx, cy, radius):
    rows, cols = struct.unpack_from("<HH", data, 2)
    sx, sy, unit, ox, oy, oz = struct.unpack_from("<6f", data, 10)
    cells = np.frombuffer(data, "<i2", rows * cols, 128).reshape(rows, cols)[::-1].astype(float)
    r, c = np.mgrid[0:rows, 0:cols]
    x, y = ox + c * sx, oy + r * sy
    d = np.hypot(x - cx, y - cy)
    inside = d < radius - 1
    if inside.sum() < 1000:
        return [f"{int(inside.sum())} cells inside the hemisphere"]
    want = np.sqrt(np.maximum(radius * radius - d * d, 0))
    slope = d / np.maximum(want, 1e-9)
    # One cell's slope, two Z units and the facets' chords.
    tol = max(sx, sy) * slope + 2 * unit + 0.03
    off = np.abs(cells * unit + oz - want)
    bad = inside & (off > tol)
    if bad.any():
        return [f"{int(bad.sum())} of {int(inside.sum())} cells off the hemisphere, up to {off[bad].max():.4f} mm"]
    return []


def main():
    if len(sys.argv) == 6 and sys.argv[1] == "hemisphere":
        errors = hemisphere(open(sys.argv[2], "rb").read(), *map(float, sys.argv[3:6]))
        print("\n".join(errors) if errors else "hemisphere")
        return 1 if errors else 0
    if len(sys.argv) != 5 or sys.argv[1] != "plate":
        print(__doc__)
        return 2
    data = open(sys.argv[2], "rb").read()
    rows, cols = struct.unpack_from("<HH", data, 2)
    sx, sy, unit, ox, oy, oz = struct.unpack_from("<6f", data, 10)
    comment = data[65:65 + data[64]].decode("cp850")
    cells = np.frombuffer(data, "<i2", rows * cols, 128).reshape(rows, cols)[::-1].astype(float)
    r, c = np.mgrid[0:rows, 0:cols]
    x, y = ox + c * sx - 20, oy + r * sy - 5
    t = np.radians(float(sys.argv[3]))
    # Back into the plate: turned by -ANGLE.
    px, py = 20 + x * np.cos(t) + y * np.sin(t), 5 - x * np.sin(t) + y * np.cos(t)
    inside = (px >= 0.5) & (px <= 39.5) & (py >= 0.5) & (py <= 9.5)
    errors = []
    if inside.sum() < 100:
        errors.append(f"{int(inside.sum())} cells inside the plate")
    z = cells * unit + oz
    off = np.abs(z - px * 0.25)[inside]
    tol = max(2 * unit, 0.05)
    if len(off) and off.max() > tol:
        errors.append(f"{int((off > tol).sum())} of {len(off)} cells off the plate, up to {off.max():.4f} mm")
    if comment != sys.argv[4]:
        errors.append(f"comment {comment!r}, expected {sys.argv[4]!r}")
    print("\n".join(errors) if errors else f"cells {len(off)}")
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
