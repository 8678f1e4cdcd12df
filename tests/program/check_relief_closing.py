#!/usr/bin/python3
"""The plate of the relief closing, vertex line and tool window runs, with numpy.

  check_relief_closing.py fixture OUT
      a 401 x 201 relief of 0.25 mm cells (X 0..100, Y 0..50), Z unit
      0.01: a flat plate 10 mm high (value 1000); a groove 1 mm wide and
      2 mm deep on X 20..20.75 (columns 80..83) over every row; a pit 4 mm
      wide and 2 mm deep on X 40..43.75, Y 20..23.75 (columns 160..175,
      file rows 105..120); a V-groove along the rows, 2 mm deep at Y 40
      (file row 40), its flanks rising 1 mm per mm to the plate at Y 38
      and 42.

  check_relief_closing.py closing BEFORE AFTER X0 Y0 X1 Y1
      the closing of the area of columns X0..X1 and file rows Y0..Y1 (the
      dragged box, within a cell): no cell changed outside it; the groove
      filled to the plate inside it (away from its edges), the pit's middle
      kept at its bottom; no cell below where it was nor above the plate.

  check_relief_closing.py vertex LINES
      the vertex lines of the plate (13-byte vector records, a type 11
      starting each contour, 10 or 12 going on): contours along the V-groove's bottom (Y 40)
      over most of the plate's width, every point within one cell of it
      (shapely) or, where the groove crosses it, within the groove; none
      over the flat plate.
"""
import struct
import sys

import numpy as np

ROWS, COLS = 201, 401


def plate():
    a = np.full((ROWS, COLS), 1000, "<i2")
    a[:, 80:84] = 800
    a[105:121, 160:176] = 800
    y = 50 - np.arange(ROWS) * 0.25
    v = np.clip(np.abs(y - 40) * 100 + 800, 800, 1000).astype("<i2")
    a = np.minimum(a, v[:, None])
    return a


def fixture(out):
    a = plate()
    h = bytearray(128)
    struct.pack_into("<BBHHhhffffffff", h, 0, 2, 0, ROWS, COLS, 800, 1000, 0.25, 0.25, 0.01, 0.0, 0.0, 0.0, 8.0,
                     10.0)
    with open(out, "wb") as f:
        f.write(bytes(h))
        f.write(a.tobytes())
    return 0


def read(name):
    with open(name, "rb") as f:
        data = f.read()
    rows, cols = struct.unpack_from("<HH", data, 2)
    return np.frombuffer(data, "<i2", rows * cols, 128).reshape(rows, cols)


def closing(before, after, x0, y0, x1, y1):
    a, b = read(before), read(after)
    if a.shape != b.shape:
        print("shape", a.shape, b.shape)
        return 1
    fails = []
    changed = np.argwhere(a != b)
    if len(changed) == 0:
        fails.append("nothing changed")
    else:
        r0, c0 = changed.min(axis=0)
        r1, c1 = changed.max(axis=0)
        if r0 < y0 - 1 or r1 > y1 + 1 or c0 < x0 - 1 or c1 > x1 + 1:
            fails.append("changed rows %d..%d columns %d..%d outside the box" % (r0, r1, c0, c1))
    groove = b[y0 + 6:y1 - 6, 80:84]
    if not (np.abs(groove.astype(int) - 1000) <= 1).all():
        fails.append("groove not filled: %s" % np.unique(groove))
    pit = b[109:117, 164:172]
    if not (np.abs(pit.astype(int) - 800) <= 1).all():
        fails.append("pit bottom not kept: %s" % np.unique(pit))
    if (b.astype(int) < a.astype(int) - 1).any() or (b > 1001).any():
        fails.append("cells below where they were or above the plate")
    for f in fails:
        print(f)
    return 1 if fails else 0


def vertex(name):
    from shapely.geometry import LineString, Point
    with open(name, "rb") as f:
        data = f.read()
    contours, points = [], []
    for at in range(0, len(data) - 12, 13):
        kind, x, y, _ = struct.unpack_from("<Bfff", data, at)
        if kind == 11 and points:
            contours.append(points)
            points = []
        if kind in (10, 11, 12):
            points.append((x, y))
    if points:
        contours.append(points)
    if not contours:
        print("no contours in", len(data), "bytes")
        return 1
    bottom = LineString([(0, 40), (100, 40)])
    # Where the 1 mm groove crosses the V, its floor is as low as the V's
    # bottom: points there lie in the groove, not over the plate.
    groove = LineString([(20.375, 38), (20.375, 42)])
    far = [p for c in contours for p in c
           if bottom.distance(Point(p)) > 0.25 + 1e-3 and groove.distance(Point(p)) > 0.375 + 0.5 + 1e-3]
    if far:
        print(len(far), "points off the V-groove's bottom, e.g.", far[:5])
        return 1
    xs = [p[0] for c in contours for p in c]
    if max(xs) - min(xs) < 90:
        print("the lines cover X", min(xs), "..", max(xs), "only;",
              [struct.unpack_from("<Bfff", data, at) for at in range(0, min(len(data), 13 * 40), 13)])
        return 1
    return 0


if __name__ == "__main__":
    if sys.argv[1] == "vertex":
        sys.exit(vertex(sys.argv[2]))
    if sys.argv[1] == "fixture":
        sys.exit(fixture(sys.argv[2]))
    sys.exit(closing(sys.argv[2], sys.argv[3], *[int(v) for v in sys.argv[4:8]]))
