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
  check_textures.py caps RELIEF BEFORE LIST MODE
      RELIEF is BEFORE after the caps of the shape list LIST (records 11, 10,
      18: centre, height, semi-axes and angle) stamped by their maximum and
      merged by MODE; every cell may be one Z unit off.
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


def scan_mask(h, rings):
    """The cells the generator scan fills (file row 0 the top row)."""
    rows, cols = h["rows"], h["cols"]
    mask = np.zeros((rows, cols), dtype=bool)
    segments = [(a, b) for ring in rings for a, b in zip(ring, ring[1:])]
    for r in range(rows):
        y = np.float32(h["oy"] + (rows - 1 - r) * h["stepy"] + 0.1 * h["stepy"])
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
    if len(argv) == 6 and argv[1] == "caps":
        return caps_mode(argv)
    if len(argv) == 6 and argv[1] == "near":
        return near_mode(argv)
    if len(argv) == 7 and argv[1] == "engraving":
        return engraving_mode(argv)
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
