#!/usr/bin/python3
"""The layer hatching's lines against the bands between its slices, with
numpy and shapely.

  check_hatch_bands.py RELIEF PATHS N ANGLE1 ANGLE2 ...

RELIEF is the 16-bit relief (top row first), PATHS the path file the
hatching wrote (13-byte records, its 12-record tool header first), N the
layer count and ANGLEi the hatch angle of layer i in degrees (each layer's
own, so that a line's direction names its layer). With the relief's heights
z1..z2 cut into N steps of s = (z2 - z1) / N, slice b holds the cells the
inverted relief lifts to v_b = z2 - (b - 0.5) s or above: the cells at
z1 + (b - 0.5) s or below, each a square of its steps about its centre.
Layer b's band is the even-odd region of slice b and slice b + 1 (slice b
alone for the last layer). Every hatch segment of layer b must lie in that
band, widened by two cells (the slices are traced from a thickened raster);
every layer with a band of some size must have lines. Exit 0 when all hold,
1 with the failures listed.
"""
import math
import struct
import sys

import numpy as np
from shapely.geometry import LineString, box
from shapely.ops import unary_union


def read_relief(name):
    data = open(name, "rb").read()
    rows, cols = struct.unpack_from("<HH", data, 2)
    sx, sy, unit, ox, oy = struct.unpack_from("<5f", data, 10)
    cells = np.frombuffer(data, "<i2", rows * cols, 128).reshape(rows, cols)[::-1].astype(float)
    return cells * unit, sx, sy, ox, oy


def slice_region(z, limit, sx, sy, ox, oy):
    squares = [box(ox + c * sx - sx / 2, oy + r * sy - sy / 2, ox + c * sx + sx / 2, oy + r * sy + sy / 2)
               for r, c in zip(*np.nonzero(z <= limit + 1e-9))]
    return unary_union(squares) if squares else None


def main(argv):
    if len(argv) < 5:
        print(__doc__)
        return 2
    z, sx, sy, ox, oy = read_relief(argv[1])
    n = int(argv[3])
    angles = [float(a) for a in argv[4:4 + n]]
    z1, z2 = z.min(), z.max()
    step = (z2 - z1) / n
    slices = [slice_region(z, z1 + (b - 0.5) * step, sx, sy, ox, oy) for b in range(1, n + 1)]
    bands = []
    for b in range(n):
        own, nxt = slices[b], slices[b + 1] if b + 1 < n else None
        if own is None:
            bands.append(nxt)
        elif nxt is None:
            bands.append(own)
        else:
            bands.append(own.symmetric_difference(nxt))
    tolerance = 2 * max(sx, sy)
    raw = open(argv[2], "rb").read()
    records = [struct.unpack_from("<Bfff", raw, i) for i in range(0, len(raw) - 12, 13)]
    failures, counts = [], [0] * n
    previous = None
    for record in records[12:]:
        kind, x, y = record[0], record[1], record[2]
        if kind == 10 and previous is not None:
            dx, dy = x - previous[0], y - previous[1]
            if math.hypot(dx, dy) > 1e-6:
                direction = math.degrees(math.atan2(dy, dx)) % 180
                layer = min(range(n), key=lambda b: min(abs(direction - angles[b] % 180),
                                                        180 - abs(direction - angles[b] % 180)))
                counts[layer] += 1
                band = bands[layer]
                segment = LineString([previous, (x, y)])
                if band is None or not band.buffer(tolerance).contains(segment):
                    failures.append(f"layer {layer + 1}: segment {previous} - {(x, y)} outside its band")
        previous = (x, y) if kind in (10, 11) else None
    for b in range(n):
        if bands[b] is not None and bands[b].area > 4 * sx * sy * 10 and counts[b] == 0:
            failures.append(f"layer {b + 1}: no hatch line in a band of {bands[b].area:.2f} mm2")
    print("\n".join(failures[:10]) if failures else "segments " + " ".join(map(str, counts)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
