#!/usr/bin/python3
"""Checks the relief textures with numpy against the files the program wrote.

  check_textures.py sand RELIEF BEFORE STORE LOWER SCATTER MODE
      RELIEF is the 16-bit relief after one sand texture of the closed
      contours in STORE (13-byte records) merged by MODE (0 copy, 4 add)
      into BEFORE. The cells of the scan (row centre + 0.1 step Y, crossings
      paired from the largest x, columns rounded) are found anew; a grain
      cell must hold a value within LOWER .. LOWER + SCATTER (in Z units,
      rounded), every other cell must be unchanged. Prints "grains G
      inside I": the grain cells and the cells of the scan.
  check_textures.py sandfloat STORE BASE GRAIN RELIEF [RELIEF ...]
      Each RELIEF is a float relief, every cell 0 before, after the float
      sand of the closed contours in STORE copied into it: the cells of the
      scan (row centre + 0.2 step Y, crossings paired from the largest x,
      columns rounded) that got a grain hold BASE .. BASE + GRAIN (the
      upper end left out), every other cell 0. Prints "case K grains G
      inside I" per relief.
  check_textures.py caps RELIEF BEFORE LIST MODE
      RELIEF is BEFORE after the caps of the shape list LIST (records 11, 10,
      18: centre, height, semi-axes and angle) stamped by their maximum and
      merged by MODE; every cell may be one Z unit off.
  check_textures.py ellipse BEFORE [RELIEF X Y Z R1 R2 MODE] ...
      Each RELIEF is BEFORE after one elliptic cap at (X, Y) with the stored
      height Z (below 0 a dome |Z| high, else a bowl |Z| deep) and the radii
      R1 (X) and R2 (Y, the sphere's) merged by MODE: |Z| kept 0.0002 below
      both radii, c = R2 - |Z|, u = (x - X) R2 / R1, d2 = u^2 + (y - Y)^2;
      a dome is sqrt(R2^2 - d2) - c where that is above 0, a bowl
      R2 - sqrt(R2^2 - d2) where d2 < R2^2 and that is at most |Z|; cells
      rounded to Z units. Every cell may be one Z unit off. Prints "case K
      raised N" per case.
  check_textures.py hammer RELIEF BEFORE STORE MODE LEVEL LOWER RX RY VARX VARY SEED DX DY PROFILE
      RELIEF is the 16-bit relief after one hammer-blow texture inside the
      closed contours of STORE (around 0; SEED above 0) merged by MODE into
      BEFORE. The field is laid anew: rows from the scan start (the row
      nearest the box top + 0.1 step Y) + DY / 2 down, DY apart; spans of
      each row from the largest crossing down; blows from each span's
      smaller end, DX apart; two draws of the program's generator per blow
      (state x 134775813 + 1 mod 2^32) give the centre shift and radii.
      Each blow is the exact ellipse: a row pass on the scan lines (row
      centre + 0.1 step Y) and a column pass on the columns give T(l) with
      l from the nearer chord end over half the chord, T the unit shape of
      PROFILE (1 linear, 5 cubic) times LEVEL; a cell takes sqrt(row x
      column) + LOWER, the highest of the blows; cells outside the contour
      spans (their end cells included) hold no height. Every cell may be
      one Z unit off (the program samples the outline). Prints "blows B
      raised N".
  check_textures.py hammerfloat RELIEF STORE LEVEL LOWER RX RY VARX VARY SEED DX DY PROFILE
      The same field in a float relief (every cell 0 before, merged by
      adding): scan lines 0.2 step Y above the rows, heights in mm, blows
      not cut at the contour. Every cell may be 0.02 mm off (the outline
      is a polygon). Prints "blows B raised N outside O", O the raised cells
      outside the contour spans.
  check_textures.py near RELIEF BEFORE STORE DISTANCE
      Every cell that differs between RELIEF and BEFORE lies within
      DISTANCE (plus half a cell diagonal) of a segment of STORE's paths
      (open or closed). Prints "changed N".

  check_textures.py engraving RELIEF BEFORE LINE PROFILE MODE
      RELIEF is BEFORE after a line engraving of the 3D line LINE (type 11
      starts, type-12 points with their z, pen-up records start a new
      path) with the profile curve PROFILE (x the distance from the line,
      y the height) hung from its top, round ends, combined by MODE. Along
      every segment the line's z runs linearly; a cell gets z - (top - p(d))
      at its nearest point of the segment (ends and joints as discs), the
      highest of all segments, where that is above 0.0005 and d within the
      profile. Every cell may be one Z unit off; cells within 0.15 of the
      profile's edge may hold anything up to the neighbouring values.
      Prints "engraved N deepest D" (cells and the deepest cut in Z units).

Exit 0 when everything matches, 1 with one line per difference (at most 20).
"""
import os
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "relief_operations"))
sys.path.insert(0, os.path.join(HERE, "..", "relief_core"))
import check_cylinder  # noqa: E402
import check_relief  # noqa: E402

VECTOR = check_cylinder.VECTOR
NO16 = check_relief.NO16


def scan_mask(h, rings, margin=0.1):
    """The cells the generator scan fills (file row 0 the top row); the scan
    lines lie margin x step Y above the rows."""
    rows, cols = h["rows"], h["cols"]
    mask = np.zeros((rows, cols), dtype=bool)
    segments = [(a, b) for ring in rings for a, b in zip(ring, ring[1:])]
    for r in range(rows):
        y = np.float32(h["oy"] + (rows - 1 - r) * h["stepy"] + margin * h["stepy"])
        xs = []
        for (x1, y1), (x2, y2) in segments:
            if (y1 < y < y2) or (y2 < y < y1):
                xs.append(x1 + (y - y1) * (x2 - x1) / (y2 - y1))
        xs.sort(reverse=True)
        for right, left in zip(xs[0::2], xs[1::2]):
            i = int(np.rint((left - h["ox"]) / h["stepx"]))
            d = int(np.rint((right - h["ox"]) / h["stepx"]))
            i = max(i, 0)
            d = min(d, cols - 1)
            if i <= d:
                mask[r, i:d + 1] = True
    return mask


def sand_mode(argv):
    h, after = check_cylinder.grid(argv[2])
    _, before = check_cylinder.grid(argv[3])
    lower, scatter = float(argv[5]), float(argv[6])
    mode = int(argv[7])
    mask = scan_mask(h, check_cylinder.contours(argv[4]))
    z = np.float64(np.float32(h["zunit"]))
    lo, hi = np.rint(lower / z), np.rint((lower + scatter) / z)
    grain = after - before if mode == 4 else after
    changed = after != before
    ok = check_cylinder.report(np.argwhere(~mask & changed),
                               lambda r, c: f"outside: file row {r} column {c}: {before[r, c]} -> {after[r, c]}")
    bad = mask & changed & ((grain < lo) | (grain > hi))
    ok &= check_cylinder.report(np.argwhere(bad), lambda r, c: f"grain out of range: row {r} column {c}: {grain[r, c]}")
    grains = mask & (changed | ((grain >= lo) & (grain <= hi) & (mode != 4)))
    print(f"grains {int(grains.sum())} inside {int(mask.sum())}")
    return 0 if ok else 1


def sandfloat_mode(argv):
    base, grain = np.float32(argv[3]), np.float32(argv[4])
    ok = True
    for k, name in enumerate(argv[5:]):
        h = check_relief.header(name)
        raw = open(name, "rb").read(128)
        f = lambda off: float(np.frombuffer(raw, "<f4", 1, off)[0])
        h.update(stepx=f(10), stepy=f(14), ox=f(22), oy=f(26))
        after = check_relief.cells(name, "f4", h["rows"], h["cols"]).astype(np.float64)
        mask = scan_mask(h, check_cylinder.contours(argv[2]), 0.2)
        raised = after != 0
        ok &= check_cylinder.report(np.argwhere(~mask & raised),
                                    lambda r, c: f"case {k}: outside: file row {r} column {c}: {after[r, c]}")
        bad = mask & raised & ((after < base) | (after >= np.float32(base + grain)))
        ok &= check_cylinder.report(np.argwhere(bad),
                                    lambda r, c: f"case {k}: grain out of range: row {r} column {c}: {after[r, c]}")
        print(f"case {k} grains {int((mask & raised).sum())} inside {int(mask.sum())}")
    return 0 if ok else 1


def caps_mode(argv):
    h, after = check_cylinder.grid(argv[2])
    hb, before = check_cylinder.grid(argv[3])
    mode = int(argv[5])
    rec = np.fromfile(argv[4], dtype=VECTOR)
    rows, cols = h["rows"], h["cols"]
    z = np.float64(np.float32(h["zunit"]))
    src = np.full((rows, cols), NO16, dtype=np.int64)
    sx, sy, ox, oy = h["stepx"], h["stepy"], h["ox"], h["oy"]
    for i in range(0, len(rec) - 2):
        if rec[i]["type"] != 11 or rec[i + 1]["type"] not in (10, 18) or rec[i + 2]["type"] not in (10, 18):
            continue
        cx, cy = float(rec[i]["x"]), float(rec[i]["y"])
        hgt = float(rec[i + 1]["z"])
        a, b, t = float(rec[i + 2]["x"]), float(rec[i + 2]["y"]), float(rec[i + 2]["z"])
        if hgt > a - 0.0001:
            hgt = a - 0.0002
        if hgt > b - 0.0001:
            hgt = b - 0.0002
        big = max(a, b)
        c0 = int(np.clip(np.rint((cx - big - ox) / sx), 0, cols - 1))
        c1 = int(np.clip(np.rint((cx + big - ox) / sx), 0, cols - 1))
        rtop = int(np.clip(np.rint((cy + big - oy) / sy), 0, rows - 1))
        yend = max(cy - big - 0.0001, oy)
        if yend > oy + rows * sy:
            continue
        for gr in range(rtop, -1, -1):
            y = oy + gr * sy
            if y < yend - 1e-6:
                break
            for c in range(c0, c1 + 1):
                x = ox + c * sx
                dx, dy = x - cx, y - cy
                rho = np.hypot(dx, dy)
                phi = np.arctan2(dy, dx)
                u, v = rho * np.cos(phi - t), rho * np.sin(phi - t)
                w = (u * b / a) ** 2 + v * v
                if w < b * b:
                    zz = np.sqrt(b * b - w) - (b - hgt)
                    if zz > 0:
                        val = int(np.rint(zz / z))
                        r = rows - 1 - gr
                        if src[r, c] < val:
                            src[r, c] = val
    want, _ = check_relief.merge16(src, before, mode, h["zunit"], hb["high"])
    ok = check_cylinder.report(np.argwhere(np.abs(after - want) > 1),
                               lambda r, c: f"file row {r} column {c}: {after[r, c]} != {want[r, c]}")
    print(f"raised {int((src > 0).sum())}")
    return 0 if ok else 1


def ellipse_cells(h, cx, cy, z, r1, r2):
    """The cap's heights in Z units (NO16 where nothing is written), file row 0 the top."""
    x, y = check_cylinder.cell_centres(h)
    a = abs(z)
    if a > r1 - 0.0001:
        a = r1 - 0.0002
    if a > r2 - 0.0001:
        a = r2 - 0.0002
    c = r2 - a
    u = (x - cx) * (r2 / r1)
    d2 = u * u + (y - cy) ** 2
    inside = d2 < r2 * r2
    root = np.sqrt(np.where(inside, r2 * r2 - d2, 0.0))
    if z < 0:
        height = root - c
        keep = inside & (height > 0)
    else:
        height = r2 - root
        keep = inside & (height <= a) & (height != 0)
    zunit = np.float64(np.float32(h["zunit"]))
    return np.where(keep, np.rint(height / zunit), NO16).astype(np.int64)


def ellipse_mode(argv):
    hb, before = check_cylinder.grid(argv[2])
    ok = True
    for k, i in enumerate(range(3, len(argv), 7)):
        h, after = check_cylinder.grid(argv[i])
        cx, cy, z, r1, r2 = (float(v) for v in argv[i + 1:i + 6])
        mode = int(argv[i + 6])
        src = ellipse_cells(h, cx, cy, z, r1, r2)
        want, _ = check_relief.merge16(src, before, mode, h["zunit"], hb["high"])
        ok &= check_cylinder.report(np.argwhere(np.abs(after - want) > 1),
                                    lambda r, c: f"case {k}: file row {r} column {c}: {after[r, c]} != {want[r, c]}")
        print(f"case {k} raised {int((src != NO16).sum())}")
    return 0 if ok else 1


CUBIC = [(0, 0), (0.1508, 0.028), (0.2768, 0.104), (0.3830, 0.216), (0.4744, 0.352), (0.5562, 0.5),
         (0.6336, 0.648), (0.7115, 0.784), (0.7952, 0.896), (0.8896, 0.972), (1, 1)]


def unit_shape(code):
    """The unit shape of a profile code at 0 <= l <= 1 (a scalar)."""
    if code == 5:
        def cubic(l):
            for (x0, y0), (x1, y1) in zip(CUBIC, CUBIC[1:]):
                if l <= x1:
                    return y0 + (y1 - y0) * (l - x0) / (x1 - x0)
            return 1.0
        return cubic
    if code == 4:
        return lambda l: 1 - (1 - min(l, 1)) ** 2
    return lambda l: min(l, 1)


class Lcg:
    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFF

    def real(self):
        self.state = (self.state * 134775813 + 1) & 0xFFFFFFFF
        return self.state / 4294967296.0


def row_crossings(segments, y):
    xs = []
    for (x1, y1), (x2, y2) in segments:
        if (y1 < y < y2) or (y2 < y < y1):
            xs.append(x1 + (y - y1) * (x2 - x1) / (y2 - y1))
    xs.sort(reverse=True)
    return [(left, right) for right, left in zip(xs[0::2], xs[1::2])]


def hammer_cells(h, rings, level, lower, rx0, ry0, varx, vary, seed, dx, dy, code, margin=0.1, heights=False):
    """The field's cells in Z units (NO16 where none), file row 0 the top, and the blow count; margin
    is the scan lines' height above the rows in step Y; heights: the heights in mm (NaN where none) of
    the float form, not cut at the contour."""
    dx, dy = max(dx, 0.1), max(dy, 0.1)
    shape = unit_shape(code)
    rows, cols = h["rows"], h["cols"]
    sx, sy, ox, oy = h["stepx"], h["stepy"], h["ox"], h["oy"]
    z = np.float64(np.float32(h["zunit"]))
    segments = [(a, b) for ring in rings for a, b in zip(ring, ring[1:])]
    top = max(y for ring in rings for _, y in ring)
    bottom = min(y for ring in rings for _, y in ring)
    gtop = int(np.clip(np.rint((top - oy) / sy), 0, rows - 1))
    start = np.float32(oy + gtop * sy + margin * sy)
    end = max(bottom - margin * sy, oy - margin * sy)
    src = np.full((rows, cols), NO16, dtype=np.int64)
    mm = np.full((rows, cols), np.nan)
    rng = Lcg(seed)
    T = lambda l: level if l >= 1 else level * float(shape(max(l, 0.0)))
    blows = 0
    y = start + dy / 2
    while y >= end:
        for x1, x2 in row_crossings(segments, y):
            x = x1
            first = True
            while first or x < x2:
                first = False
                u1 = rng.real() * varx
                u2 = rng.real() * vary
                rx, ry = rx0 - varx + 2 * u1, ry0 - vary + 2 * u2
                cx = x + u1
                x += dx
                if rx <= 0 or ry <= 0:
                    continue
                blows += 1
                r0 = int(np.clip(np.rint((y - ry - oy) / sy), 0, rows - 1))
                r1 = int(np.clip(np.rint((y + ry - oy) / sy), 0, rows - 1))
                rowv = {}
                for g in range(r1, r0 - 1, -1):
                    ys = oy + g * sy + margin * sy
                    if abs(ys - y) >= ry:
                        continue
                    half = rx * np.sqrt(1 - ((ys - y) / ry) ** 2)
                    xa, xb = cx - half, cx + half
                    for c in range(max(int(np.rint((xa - ox) / sx)), 0), min(int(np.rint((xb - ox) / sx)), cols - 1) + 1):
                        xc = ox + c * sx
                        l = abs(xc - xa) / half if abs(xc - xa) <= half else abs(xc - xb) / half
                        rowv[(g, c)] = max(rowv.get((g, c), 0.0), float(T(l)))
                c0 = int(np.clip(np.rint((cx - rx - ox) / sx), 0, cols - 1))
                c1 = int(np.clip(np.rint((cx + rx - ox) / sx), 0, cols - 1))
                for c in range(c0, c1 + 1):
                    xc = ox + c * sx
                    if xc < cx - rx - 0.0001 or abs(xc - cx) >= rx:
                        continue
                    half = ry * np.sqrt(1 - ((xc - cx) / rx) ** 2)
                    ya, yb = y - half, y + half
                    for g in range(max(int(np.rint((ya - oy) / sy)), r0), min(int(np.rint((yb - oy) / sy)), r1) + 1):
                        yc = oy + g * sy
                        l = abs(yc - ya) / half if abs(yc - ya) <= half else abs(yc - yb) / half
                        height = np.sqrt(rowv.get((g, c), 0.0) * float(T(l))) + lower
                        r = rows - 1 - g
                        src[r, c] = max(src[r, c], int(np.rint(height / z)))
                        mm[r, c] = np.fmax(mm[r, c], height)
        y -= dy
    if heights:
        return mm, blows
    # The cut at the contour: the spans' inner cells stay.
    keep = np.zeros((rows, cols), dtype=bool)
    for g in range(rows):
        ys = np.float32(oy + g * sy + 0.1 * sy)
        for left, right in row_crossings(segments, ys):
            i = max(int(np.rint((left - ox) / sx)) + 1, 0)
            d = min(int(np.rint((right - ox) / sx)) - 1, cols - 1)
            if i <= d:
                keep[rows - 1 - g, i:d + 1] = True
    return np.where(keep, src, NO16), blows


def hammer_mode(argv):
    h, after = check_cylinder.grid(argv[2])
    hb, before = check_cylinder.grid(argv[3])
    rings = check_cylinder.contours(argv[4])
    mode = int(argv[5])
    level, lower, rx0, ry0, varx, vary = (float(v) for v in argv[6:12])
    src, blows = hammer_cells(h, rings, level, lower, rx0, ry0, varx, vary, int(argv[12]), float(argv[13]),
                              float(argv[14]), int(argv[15]))
    want, _ = check_relief.merge16(src, before, mode, h["zunit"], hb["high"])
    ok = check_cylinder.report(np.argwhere(np.abs(after - want) > 1),
                               lambda r, c: f"file row {r} column {c}: {after[r, c]} != {want[r, c]}")
    print(f"blows {blows} raised {int((src != NO16).sum())}")
    return 0 if ok else 1


def hammerfloat_mode(argv):
    name = argv[2]
    h = check_relief.header(name)
    raw = open(name, "rb").read(128)
    f = lambda off: float(np.frombuffer(raw, "<f4", 1, off)[0])
    h.update(stepx=f(10), stepy=f(14), zunit=1.0, ox=f(22), oy=f(26))
    after = check_relief.cells(name, "f4", h["rows"], h["cols"]).astype(np.float64)
    rings = check_cylinder.contours(argv[3])
    level, lower, rx0, ry0, varx, vary = (float(v) for v in argv[4:10])
    mm, blows = hammer_cells(h, rings, level, lower, rx0, ry0, varx, vary, int(argv[10]), float(argv[11]),
                             float(argv[12]), int(argv[13]), margin=0.2, heights=True)
    want = np.where(np.isnan(mm), 0.0, mm)
    ok = check_cylinder.report(np.argwhere(np.abs(after - want) > 0.02),
                               lambda r, c: f"file row {r} column {c}: {after[r, c]:.4f} != {want[r, c]:.4f}")
    outside = (after != 0) & ~scan_mask(h, rings, 0.2)
    print(f"blows {blows} raised {int((after != 0).sum())} outside {int(outside.sum())}")
    return 0 if ok else 1


def near_mode(argv):
    h, after = check_cylinder.grid(argv[2])
    _, before = check_cylinder.grid(argv[3])
    distance = float(argv[5]) + 0.5 * np.hypot(h["stepx"], h["stepy"])
    x, y = check_cylinder.cell_centres(h)
    near = np.full(x.shape, np.inf)
    for ring in check_cylinder.contours(argv[4]):
        for (x1, y1), (x2, y2) in zip(ring, ring[1:]):
            near = np.minimum(near, check_cylinder.segment_distance(x, y, x1, y1, x2, y2))
    changed = after != before
    ok = check_cylinder.report(np.argwhere(changed & (near > distance)),
                               lambda r, c: f"far cell changed: row {r} column {c}: {near[r, c]:.3f}")
    print(f"changed {int(changed.sum())}")
    return 0 if ok else 1


def line_paths(name):
    rec = np.fromfile(name, dtype=VECTOR)
    paths, path = [], []
    for r in rec:
        if r["type"] == 11 or (r["type"] == 10 and r["z"] <= -10000):
            if path:
                paths.append(path)
            path = [(float(r["x"]), float(r["y"]), None)]
        elif r["type"] == 12 and path:
            path.append((float(r["x"]), float(r["y"]), float(r["z"])))
    if path:
        paths.append(path)
    # A path's start takes the z of its first point.
    return [[(x, y, z if z is not None else p[1][2] if len(p) > 1 else 0.0) for x, y, z in p] for p in paths]


def engraving_mode(argv):
    h, after = check_cylinder.grid(argv[2])
    hb, before = check_cylinder.grid(argv[3])
    px, py = check_cylinder.profile(argv[5])
    mode = int(argv[6])
    top, reach = py.max(), px.max()
    x, y = check_cylinder.cell_centres(h)
    stamp = np.full(x.shape, -np.inf)
    edge = np.zeros(x.shape, dtype=bool)
    for path in line_paths(argv[4]):
        for (ax, ay, az), (bx, by, bz) in zip(path, path[1:]):
            dx, dy = bx - ax, by - ay
            squared = dx * dx + dy * dy
            t = np.zeros(x.shape) if squared == 0 else np.clip(((x - ax) * dx + (y - ay) * dy) / squared, 0, 1)
            d = np.hypot(x - (ax + t * dx), y - (ay + t * dy))
            inside = d <= reach
            hgt = np.where(inside, az + t * (bz - az) - (top - np.interp(np.minimum(d, reach), px, py)), -np.inf)
            stamp = np.maximum(stamp, hgt)
            edge |= np.abs(d - reach) < 0.15
    z = np.float64(np.float32(h["zunit"]))
    src = np.where(stamp > 0.0005, np.rint(stamp / z), check_relief.NO16).astype(np.int64)
    want, _ = check_relief.merge16(src, before, mode, h["zunit"], hb["high"])
    bad = (np.abs(after - want) > 1) & ~edge
    ok = check_cylinder.report(np.argwhere(bad),
                               lambda r, c: f"file row {r} column {c}: {after[r, c]} != {want[r, c]}")
    changed = after != before
    deepest = int((before - after).max()) if changed.any() else 0
    print(f"engraved {int(changed.sum())} deepest {deepest}")
    return 0 if ok else 1


def main(argv):
    if len(argv) == 8 and argv[1] == "sand":
        return sand_mode(argv)
    if len(argv) >= 6 and argv[1] == "sandfloat":
        return sandfloat_mode(argv)
    if len(argv) == 6 and argv[1] == "caps":
        return caps_mode(argv)
    if len(argv) >= 3 and (len(argv) - 3) % 7 == 0 and argv[1] == "ellipse":
        return ellipse_mode(argv)
    if len(argv) == 16 and argv[1] == "hammer":
        return hammer_mode(argv)
    if len(argv) == 14 and argv[1] == "hammerfloat":
        return hammerfloat_mode(argv)
    if len(argv) == 6 and argv[1] == "near":
        return near_mode(argv)
    if len(argv) == 7 and argv[1] == "engraving":
        return engraving_mode(argv)
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
