#!/usr/bin/python3
"""The stepped relief of the level-by-level milling sessions and the checks
of what the program wrote, independent of the program's code.

  write RELIEF [SCALE]         writes the 16-bit relief with numpy: 80 x 80
                               cells of 0.25 mm, base 0, plateaus at 2, 5
                               and 9 mm (Z unit 0.01), heights times SCALE
  outlines PATHFILE R LEVELS   the path file's contours (after its 12 tool
                               header records): every contour closed and at
                               one of the levels; per level the contours
                               (shapely) enclose exactly the plateaus that
                               reach it, each grown by the tool radius R
  clear PATHFILE R             no 3D point comes nearer than R to a plateau
                               that reaches above its depth, and every point
                               lies within the relief's box
  moves MOVES R                the program's moves (one a line: motion x y
                               z [cx cy], from 0 0 0; the relief's top at
                               z 0): no rapid below the top but straight
                               up out of the cut, and no feed
                               move, arcs and lines sampled every 0.05 mm,
                               takes a flat tool of radius R below the
                               relief's surface

  write_edge RELIEF            a 40 x 40 relief of 0.25 mm cells whose two
                               plateaus run into its edges: 3 mm in the
                               lower left corner, 1.5 mm along the top
  laser_edges PATHFILE         the laser's lines at 0 degrees on that
                               relief: per slice depth the part of the box
                               the slice burns, from the relief widened by
                               two repeated edge cells (numpy), the cells
                               standing above the depth thickened by one
                               cell (the outline the laser runs round);
                               every hatch line and the outline lie in
                               that part and every stretch of it along a
                               hatch line is burnt

Exit 0 when the check holds, 1 with the reasons on stdout.
"""
import math
import struct
import sys

import numpy as np
from shapely.geometry import Point, Polygon, box
from shapely.ops import unary_union

STEP = 0.25
CELLS = 80
TOP = 9.0
# columns c0..c1 and rows r0..r1 counted from the bottom, height in mm
PLATEAUS = [(10, 29, 10, 29, 2.0), (45, 69, 12, 34, 5.0), (18, 39, 50, 71, 9.0)]


def plateau_box(p):
    c0, c1, r0, r1, _ = p
    return box((c0 - 0.5) * STEP, (r0 - 0.5) * STEP, (c1 + 0.5) * STEP, (r1 + 0.5) * STEP)


def write(path, scale=1.0):
    cells = np.zeros((CELLS, CELLS), dtype="<i2")  # rows from the bottom
    for c0, c1, r0, r1, h in PLATEAUS:
        cells[r0:r1 + 1, c0:c1 + 1] = int(round(h * 100 * scale))
    rows = cells[::-1]  # the file holds the top row first
    top = int(cells.max())
    head = struct.pack("<BBHHhhffffffff", 2, 0, CELLS, CELLS, 0, top, STEP, STEP, 0.01, 0.0, 0.0, 0.0, 0.0, top * 0.01)
    head += bytes(9) + bytes(4) + bytes(9) + bytes([1]) + b"T" + bytes(62)
    assert len(head) == 128
    with open(path, "wb") as f:
        f.write(head + rows.tobytes())


def records(path):
    data = open(path, "rb").read()
    n = len(data) // 13
    return [struct.unpack_from("<Bfff", data, 13 * i) for i in range(n)]


def contours(recs):
    out = []
    for t, x, y, z in recs[12:]:
        if t == 11:
            out.append([])
        elif t == 12 and out:
            out[-1].append((x, y, z))
    return [c for c in out if len(c) >= 2]


def outlines(path, radius, levels):
    faults = []
    recs = records(path)
    if len(recs) < 13 or [r[0] for r in recs[:12]][4] != 150:
        return ["no tool header"]
    by_level = {}
    for c in contours(recs):
        depths = {round(p[2], 3) for p in c}
        if len(depths) != 1:
            faults.append("contour at depths %s" % sorted(depths))
            continue
        d = depths.pop()
        if not any(abs(d - lv) < 1e-3 for lv in levels):
            faults.append("contour at depth %.3f" % d)
        if abs(c[0][0] - c[-1][0]) > 1e-3 or abs(c[0][1] - c[-1][1]) > 1e-3:
            faults.append("open contour at depth %.3f" % d)
        if len(c) >= 4:
            by_level.setdefault(round(d, 3), []).append(Polygon([(p[0], p[1]) for p in c]).buffer(0))
    for lv in levels:
        polys = by_level.get(round(lv, 3), [])
        if not polys:
            faults.append("no contour at level %.3f" % lv)
            continue
        area = unary_union(polys)
        for p in PLATEAUS:
            reaches = TOP - p[4] < lv - 1e-6
            grown = plateau_box(p).buffer(radius - 0.05, join_style=2)
            inside = area.contains(grown)
            centre = Point((p[0] + p[1]) / 2 * STEP, (p[2] + p[3]) / 2 * STEP)
            if reaches and not inside:
                faults.append("level %.3f: plateau %.0f mm not enclosed with radius %.2f" % (lv, p[4], radius))
            if not reaches and area.contains(centre):
                faults.append("level %.3f: plateau %.0f mm enclosed" % (lv, p[4]))
        if len(polys) != sum(1 for p in PLATEAUS if TOP - p[4] < lv - 1e-6):
            faults.append("level %.3f: %d contours" % (lv, len(polys)))
    return faults


def clear(path, radius):
    faults = []
    recs = records(path)
    pts = [(x, y, z) for t, x, y, z in recs[12:] if t == 12]
    if len(pts) < 10:
        return ["%d points" % len(pts)]
    hi = (CELLS - 1) * STEP + STEP / 2 + 1e-3
    for x, y, z in pts:
        if not (-STEP / 2 - 1e-3 <= x <= hi and -STEP / 2 - 1e-3 <= y <= hi):
            faults.append("point %.3f %.3f outside the box" % (x, y))
        for p in PLATEAUS:
            if TOP - p[4] < z - 1e-4 and plateau_box(p).distance(Point(x, y)) < radius - 0.01:
                faults.append("point %.3f %.3f %.3f within %.2f of plateau %.0f" % (x, y, z, radius, p[4]))
    return faults[:20]


def surface_cells(scale=1.0):
    cells = np.zeros((CELLS, CELLS))  # rows from the bottom, mm
    for c0, c1, r0, r1, h in PLATEAUS:
        cells[r0:r1 + 1, c0:c1 + 1] = round(h * 100 * scale) * 0.01
    return cells


def sample_move(start, move):
    motion, x, y, z = move[0], move[1], move[2], move[3]
    x0, y0, z0 = start
    if motion in ("G2", "G3") and len(move) >= 6:
        cx, cy = move[4], move[5]
        r = math.hypot(x0 - cx, y0 - cy)
        a0, a1 = math.atan2(y0 - cy, x0 - cx), math.atan2(y - cy, x - cx)
        sweep = (a1 - a0) % (2 * math.pi) if motion == "G3" else -((a0 - a1) % (2 * math.pi))
        if abs(sweep) < 1e-12:
            sweep = 2 * math.pi if motion == "G3" else -2 * math.pi
        n = max(1, int(math.ceil(abs(sweep) * r / 0.05)))
        t = np.arange(n + 1) / n
        return cx + r * np.cos(a0 + sweep * t), cy + r * np.sin(a0 + sweep * t), z0 + (z - z0) * t
    n = max(1, int(math.ceil(math.hypot(x - x0, y - y0) / 0.05)))
    t = np.arange(n + 1) / n
    return x0 + (x - x0) * t, y0 + (y - y0) * t, z0 + (z - z0) * t


def moves(path, radius):
    faults = []
    cells = surface_cells()
    top = cells.max()
    pos = (0.0, 0.0, 0.0)
    xs, ys, zs = [], [], []
    for line in open(path):
        f = line.split()
        if not f:
            continue
        move = [f[0]] + [float(v) for v in f[1:]]
        if move[0] == "G0":
            # Straight up out of the cut is the one rapid allowed below the top.
            sideways = abs(move[1] - pos[0]) > 1e-6 or abs(move[2] - pos[1]) > 1e-6
            if move[3] < -1e-6 or (sideways and pos[2] < -1e-6):
                faults.append("rapid from z %.3f to %.3f %.3f %.3f" % (pos[2], move[1], move[2], move[3]))
        else:
            x, y, z = sample_move(pos, move)
            xs.append(x), ys.append(y), zs.append(z)
        pos = (move[1], move[2], move[3])
    if not xs:
        return ["no feed moves"]
    x, y, z = np.concatenate(xs), np.concatenate(ys), np.concatenate(zs)
    # Every cell whose square comes nearer than the radius to the point.
    reach = int(math.ceil(radius / STEP)) + 1
    col, row = np.rint(x / STEP).astype(int), np.rint(y / STEP).astype(int)
    worst = np.full(x.shape, -np.inf)
    for dr in range(-reach, reach + 1):
        for dc in range(-reach, reach + 1):
            c, r = col + dc, row + dr
            ok = (c >= 0) & (c < CELLS) & (r >= 0) & (r < CELLS)
            dx = np.maximum(np.abs(x - c * STEP) - STEP / 2, 0)
            dy = np.maximum(np.abs(y - r * STEP) - STEP / 2, 0)
            near = ok & (np.hypot(dx, dy) < radius - 0.01)
            h = cells[np.clip(r, 0, CELLS - 1), np.clip(c, 0, CELLS - 1)] - top
            worst = np.where(near, np.maximum(worst, h), worst)
    below = np.nonzero(worst > z + 1e-3)[0]
    for i in below[:10]:
        faults.append("feed at %.3f %.3f z %.3f below the surface %.3f" % (x[i], y[i], z[i], worst[i]))
    if len(below) > 10:
        faults.append("%d points below the surface" % len(below))
    return faults


EDGE_CELLS = 40
# columns c0..c1 and rows r0..r1 counted from the bottom, height in mm
EDGE_PLATEAUS = [(0, 13, 0, 13, 3.0), (20, 33, 30, 39, 1.5)]


def edge_cells():
    cells = np.zeros((EDGE_CELLS, EDGE_CELLS), dtype="<i2")  # rows from the bottom, 0.01 mm
    for c0, c1, r0, r1, h in EDGE_PLATEAUS:
        cells[r0:r1 + 1, c0:c1 + 1] = int(round(h * 100))
    return cells


def write_edge(path):
    cells = edge_cells()
    top = int(cells.max())
    head = struct.pack("<BBHHhhffffffff", 2, 0, EDGE_CELLS, EDGE_CELLS, 0, top, STEP, STEP, 0.01, 0.0, 0.0, 0.0, 0.0,
                       top * 0.01)
    head += bytes(9) + bytes(4) + bytes(9) + bytes([1]) + b"T" + bytes(62)
    with open(path, "wb") as f:
        f.write(head + cells[::-1].tobytes())


def burnt_part(depth):
    """The part of the box a slice at the depth burns."""
    cells = edge_cells()
    top = int(cells.max())
    wide = np.pad(cells, 2, mode="edge")
    standing = wide > top - int(round(depth / 0.01))
    # One 3 x 3 thickening.
    thick = np.zeros_like(standing)
    for dr in (-1, 0, 1):
        for dc in (-1, 0, 1):
            thick |= np.roll(np.roll(standing, dr, axis=0), dc, axis=1)
    squares = [box((c - 2 - 0.5) * STEP, (r - 2 - 0.5) * STEP, (c - 2 + 0.5) * STEP, (r - 2 + 0.5) * STEP)
               for r, c in zip(*np.nonzero(thick))]
    end = (EDGE_CELLS - 1) * STEP
    return box(0, 0, end, end).difference(unary_union(squares))


def laser_edges(path):
    from shapely.geometry import LineString
    faults = []
    recs = records(path)
    lines, outlines = {}, {}
    for c in contours(recs):
        if len(c) > 2:  # the slice's outline; a hatch line has two points
            outlines.setdefault(round(c[0][2], 3), []).append(c)
            continue
        a, b = c
        if abs(a[1] - b[1]) < 1e-4 and abs(a[0] - b[0]) > 1e-4:
            lines.setdefault(round(a[2], 3), []).append((min(a[0], b[0]), max(a[0], b[0]), a[1]))
    if sorted(lines) != [1.5, 3.0] or sorted(outlines) != [1.5, 3.0]:
        return ["lines at depths %s, outlines at %s" % (sorted(lines), sorted(outlines))]
    end = (EDGE_CELLS - 1) * STEP
    for depth, segs in sorted(lines.items()):
        part = burnt_part(depth)
        inside = part.buffer(0.03)
        for c in outlines[depth]:
            for a, b in zip(c, c[1:]):
                if not inside.contains(LineString([a[:2], b[:2]])):
                    faults.append("depth %.1f: outline %.3f %.3f to %.3f %.3f on material" % (depth, a[0], a[1],
                                                                                              b[0], b[1]))
        for x0, x1, y in segs:
            if not inside.contains(LineString([(x0, y), (x1, y)])):
                faults.append("depth %.1f: line %.3f..%.3f at y %.3f leaves the burnt part" % (depth, x0, x1, y))
        for y in sorted({round(s[2], 4) for s in segs}):
            if y < 0.3 or y > end - 0.3:
                continue
            want = part.intersection(LineString([(-1, y), (end + 1, y)]))
            pieces = [g for g in getattr(want, "geoms", [want]) if not g.is_empty and g.length > 0.5]
            have = [s for s in segs if abs(s[2] - y) < 1e-4]
            for g in pieces:
                gx0, gx1 = min(g.coords[0][0], g.coords[-1][0]), max(g.coords[0][0], g.coords[-1][0])
                covered = sum(max(0.0, min(gx1, h[1]) - max(gx0, h[0])) for h in have)
                if covered < (gx1 - gx0) - 0.3:
                    faults.append("depth %.1f, y %.3f: %.3f of %.3f..%.3f burnt" % (depth, y, covered, gx0, gx1))
    return faults[:20]


def main():
    cmd = sys.argv[1]
    if cmd == "write":
        write(sys.argv[2], float(sys.argv[3]) if len(sys.argv) > 3 else 1.0)
        return 0
    if cmd == "write_edge":
        write_edge(sys.argv[2])
        return 0
    if cmd == "outlines":
        faults = outlines(sys.argv[2], float(sys.argv[3]), [float(v) for v in sys.argv[4].split(",")])
    elif cmd == "moves":
        faults = moves(sys.argv[2], float(sys.argv[3]))
    elif cmd == "laser_edges":
        faults = laser_edges(sys.argv[2])
    elif cmd == "clear":
        faults = clear(sys.argv[2], float(sys.argv[3]))
    else:
        print("unknown command " + cmd)
        return 2
    for f in faults:
        print(f)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
