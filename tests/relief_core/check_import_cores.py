#!/usr/bin/env python3
"""numpy references of the relief import cores.

  check_import_cores.py path VECTORS RELIEF MINX MINY MAXX MAXY MAXZ MINZ
      RELIEF (rows top first, 16-bit, raise mode, filled empty) is the
      vector file's lines drawn cell by cell: column = round((x - minx) /
      dx), row = round((y - miny) / dy) from the bottom, heights maxz - z
      (moves with z < 0: 0), i/k steps between the ends, the higher value
      kept; one-cell gaps in a row take the mean of their neighbours; cells
      no line reached hold round((minz - origin z) / unit)
  check_import_cores.py mesh TRIANGLES RELIEF MARGIN
      every cell whose centre lies more than MARGIN cells inside a triangle
      and no nearer than MARGIN to any other triangle's edge holds the
      highest of the triangles' heights there, within one Z unit and the
      plane's rise over the scan line's 0.2 cells above the row

Exit 0 when all holds, 1 with a line per failure.
"""
import sys

import numpy as np

VEC = np.dtype([("type", "u1"), ("x", "<f4"), ("y", "<f4"), ("z", "<f4")])


def read_relief(path):
    b = open(path, "rb").read()
    rows, cols = (int(v) for v in np.frombuffer(b, "<u2", 2, 2))
    sx, sy, unit, ox, oy, oz = (float(v) for v in np.frombuffer(b, "<f4", 6, 10))
    cells = np.frombuffer(b, "<i2", rows * cols, 128).reshape(rows, cols).astype(np.int64)
    return rows, cols, sx, sy, np.float32(unit), ox, oy, oz, cells


def check_path(vectors, relief, minx, miny, maxx, maxy, maxz, minz):
    rows, cols, _, _, unit, _, _, oz, cells = read_relief(relief)
    # The box arrives as 4-byte floats.
    minx, miny, maxx, maxy, maxz, minz = (float(np.float32(v)) for v in (minx, miny, maxx, maxy, maxz, minz))
    dx = (maxx - minx) / (cols - 1)
    dy = (maxy - miny) / (rows - 1)
    grid = np.full((rows, cols), -32767, np.int64)  # grid rows from the bottom

    def put(c, r, h):
        v = int(np.clip(np.rint(float(np.float32(h)) / float(unit)), -32766, 32767))
        grid[r, c] = max(grid[r, c], v)

    prev = (0, 0, np.float32(0))
    pen_up = False
    depth = 0.0
    for rec in np.fromfile(vectors, VEC):
        t = int(rec["type"])
        if t == 156:
            depth = float(rec["y"])
        if t not in (10, 11, 12, 27):
            continue
        z = float(rec["z"])
        if t == 10:
            h = np.float32(maxz - depth)
        else:
            h = np.float32(maxz - z if (t == 12 or z >= 0) else 0.0)
        c = int(np.clip(np.rint((float(rec["x"]) - minx) / dx), 0, cols - 1))
        r = int(np.clip(np.rint((float(rec["y"]) - miny) / dy), 0, rows - 1))
        if t in (11, 27):
            prev = (c, r, h)
            pen_up = True
            continue
        if pen_up:
            prev = (prev[0], prev[1], h)
            pen_up = False
        dc, dr = c - prev[0], r - prev[1]
        k = max(abs(dc), abs(dr))
        for i in range(1, k):
            f = i / k
            put(prev[0] + int(np.rint(f * dc)), prev[1] + int(np.rint(f * dr)),
                float(prev[2]) + f * (float(h) - float(prev[2])))
        put(c, r, h)
        prev = (c, r, h)
    # Gaps of one cell between two heights in a row take their mean.
    for row in grid:
        drawn = row.copy()
        for i in range(1, cols - 1):
            if drawn[i] == -32767 and drawn[i - 1] != -32767 and drawn[i + 1] != -32767:
                step = np.float32(np.float32(drawn[i + 1]) - np.float32(drawn[i - 1])) / np.float32(2)
                row[i] = int(np.rint(np.float32(drawn[i - 1]) + step))
    floor = int(np.clip(np.rint(float(np.float32(minz) - np.float32(oz)) / float(unit)), -32766, 32767))
    grid[grid == -32767] = floor
    expected = grid[::-1]
    if not np.array_equal(cells, expected):
        where = np.argwhere(cells != expected)[:4].tolist()
        return ["cells differ at %s: %s vs %s" % (where, [int(cells[tuple(w)]) for w in where],
                                                   [int(expected[tuple(w)]) for w in where])]
    return []


def check_mesh(triangles, relief, margin):
    rows, cols, sx, sy, unit, ox, oy, _, cells = read_relief(relief)
    corners = np.fromfile(triangles, VEC).reshape(-1, 3)
    xs = ox + sx * np.arange(cols)
    ys = oy + sy * np.arange(rows)[::-1]  # file rows from the top
    X, Y = np.meshgrid(xs, ys)
    best = np.full((rows, cols), -np.inf)
    slack = np.zeros((rows, cols))
    unsure = np.zeros((rows, cols), bool)
    for tri in corners:
        p = np.array([[float(c["x"]), float(c["y"]), float(c["z"])] for c in tri])
        area2 = (p[1, 0] - p[0, 0]) * (p[2, 1] - p[0, 1]) - (p[2, 0] - p[0, 0]) * (p[1, 1] - p[0, 1])
        if abs(area2) < 1e-9:
            continue
        sign = 1.0 if area2 > 0 else -1.0
        dist = []
        for i in range(3):
            a, b = p[i], p[(i + 1) % 3]
            length = np.hypot(b[0] - a[0], b[1] - a[1])
            dist.append(sign * ((b[0] - a[0]) * (Y - a[1]) - (b[1] - a[1]) * (X - a[0])) / length)
        d = np.minimum(np.minimum(dist[0], dist[1]), dist[2]) / min(sx, sy)
        inside = d > margin
        unsure |= (d > -margin) & ~inside
        # The plane z = ux x + uy y + w through the corners.
        ux, uy, w = np.linalg.solve(np.c_[p[:, :2], np.ones(3)], p[:, 2])
        height = ux * X + uy * Y + w
        better = inside & (height > best)
        best = np.where(better, height, best)
        slack = np.where(better, abs(uy) * 0.25 * sy, slack)
    fails = []
    covered = np.isfinite(best) & ~unsure
    if not covered.any():
        return ["no cell lies inside a triangle"]
    got = cells[covered] * float(unit)
    want = best[covered]
    if (np.abs(got - want) - slack[covered]).max() > 1.01 * float(unit):
        i = int(np.argmax(np.abs(got - want)))
        fails.append("height %.4f where numpy has %.4f (%d cells checked)" % (got[i], want[i], covered.sum()))
    return fails


def main(argv):
    if len(argv) >= 9 and argv[0] == "path":
        fails = check_path(*argv[1:9])
    elif len(argv) >= 4 and argv[0] == "mesh":
        fails = check_mesh(argv[1], argv[2], float(argv[3]))
    else:
        print(__doc__)
        return 2
    for f in fails:
        print(f)
    return 1 if fails else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
