#!/usr/bin/python3
"""Checks the 3D surface effect with numpy against the reliefs the program wrote.

  check_surface_effect.py CASE [CASE ...]
      Each CASE is one argument of blank-separated fields:
      "RELIEF BEFORE STORE FORM LEVEL LOWER ZSCALE A B H".
      RELIEF is the 16-bit relief after the effect of the contours in STORE
      (13-byte records) was merged by copy into BEFORE. The solid is built
      anew as planar polygons: for forms 0 and 1 a wall per contour segment
      (and the contour as a base face for form 1), turned about the box
      centre by A (XY plane) then B (YZ plane) in degrees, every z taken as
      the depth below the highest point; for form 2 the quads between the
      centres of BEFORE's cells inside the contours, heights times H, turned
      without inverting. With LEVEL the plane through the turned reference
      points is subtracted; then z becomes LOWER + ZSCALE * z (forms 0, 1)
      or LOWER + z (form 2). A cell whose centre lies at least 1.5 cells
      inside the polygons' union must hold the highest polygon plane there
      (in Z units, within the slope across a cell and one unit; a span may
      reach half a cell beyond a polygon, so a higher one nearby bounds it
      from above); a cell 1.5 cells outside every polygon must be unchanged.
      Form 2 cells are those the program keeps inside the contours; a quad
      with some corners outside takes them at the lowest height inside (the
      highest for a negative H) and only bounds its cells. Prints "case K covered C" per case.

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


def turn(points, centre, a, b):
    a, b = np.radians(a), np.radians(b)
    p = points - centre
    x1 = p[:, 0] * np.cos(a) - p[:, 1] * np.sin(a)
    y1 = p[:, 0] * np.sin(a) + p[:, 1] * np.cos(a)
    y2 = y1 * np.cos(b) - p[:, 2] * np.sin(b)
    z2 = y1 * np.sin(b) + p[:, 2] * np.cos(b)
    return np.stack([x1, y2, z2], axis=1) + centre


def plane(p):
    """z = a x + b y + c through the first three non-collinear points; None if none."""
    for i in range(1, len(p) - 1):
        for j in range(i + 1, len(p)):
            n = np.cross(p[i] - p[0], p[j] - p[0])
            if abs(n[2]) > 1e-9 * max(1.0, np.abs(n).max()):
                a, b = -n[0] / n[2], -n[1] / n[2]
                return a, b, p[0][2] - a * p[0][0] - b * p[0][1]
    return None


def inside(poly, x, y):
    odd = np.zeros(x.shape, dtype=bool)
    for (x1, y1), (x2, y2) in zip(poly, np.roll(poly, -1, axis=0)):
        if y1 != y2:
            crosses = (y >= min(y1, y2)) & (y < max(y1, y2))
            odd ^= crosses & (x < x1 + (y - y1) * (x2 - x1) / (y2 - y1))
    return odd


def cut_mask(h, rings):
    """The cells the program keeps inside the contours: each scan line (row
    centre + 0.1 step Y) filled from the relief's outline to the contours,
    both ends of a span included, the rest inside."""
    rows, cols = h["rows"], h["cols"]
    mask = np.ones((rows, cols), dtype=bool)
    segments = [(a, b) for ring in rings for a, b in zip(ring, ring[1:])]
    left, right = h["ox"], h["ox"] + (cols - 1) * h["stepx"]
    for r in range(rows):
        y = np.float32(h["oy"] + (rows - 1 - r) * h["stepy"] + 0.1 * h["stepy"])
        xs = [left, right]
        for (x1, y1), (x2, y2) in segments:
            if (y1 < y < y2) or (y2 < y < y1):
                xs.append(x1 + (y - y1) * (x2 - x1) / (y2 - y1))
        xs.sort(reverse=True)
        for hi, lo in zip(xs[0::2], xs[1::2]):
            i = max(int(np.rint((lo - h["ox"]) / h["stepx"])), 0)
            d = min(int(np.rint((hi - h["ox"]) / h["stepx"])), cols - 1)
            mask[r, i:d + 1] = False
    return mask


def solid(form, rings, before, h, height):
    """Polygons (arrays of 3D points), the reference points and the invert flag."""
    polys = []
    if form == 2:
        x, y = check_cylinder.cell_centres(h)
        mask = cut_mask(h, rings)
        z = (h["oz"] + h["zunit"] * before) * height
        rows, cols = mask.shape
        low = z[mask].min() if height >= 0 else z[mask].max()
        skirts = []
        for r in range(1, rows):
            for c in range(1, cols):
                corners = [(r - 1, c - 1), (r - 1, c), (r, c), (r, c - 1)]
                inner = [mask[k] for k in corners]
                quad = np.array([(x[k], y[k], z[k] if mask[k] else low) for k in corners])
                if all(inner):
                    polys.append(quad)
                elif any(inner):
                    skirts.append(quad)
        pts = np.array([(x[k], y[k]) for k in zip(*np.nonzero(mask))])
        x0, y0 = pts.min(axis=0)
        x1, y1 = pts.max(axis=0)
        zs = z[mask]
        centre = np.array([(x0 + x1) / 2, (y0 + y1) / 2, (zs.min() + zs.max()) / 2])
        refs = np.array([(x0, y1, 0), (x1, y1, 0), ((x0 + x1) / 2, y0, 0)], dtype=np.float64)
        return polys, skirts, refs, centre, False
    for ring in rings:
        for (px, py), (qx, qy) in zip(ring, ring[1:]):
            polys.append(np.array([(px, py, 0), (qx, qy, 0), (qx, qy, height), (px, py, height)], dtype=np.float64))
        if form == 1:
            polys.append(np.array([(px, py, 0) for px, py in ring], dtype=np.float64))
    allp = np.concatenate(polys)
    x0, y0 = allp[:, 0].min(), allp[:, 1].min()
    x1, y1 = allp[:, 0].max(), allp[:, 1].max()
    if x1 - x0 < 1:
        x0, x1 = x0 - 0.5, x1 + 0.5
    if y1 - y0 < 1:
        y0, y1 = y0 - 0.5, y1 + 0.5
    centre = np.array([(x0 + x1) / 2, (y0 + y1) / 2, (allp[:, 2].min() + allp[:, 2].max()) / 2])
    refs = np.array([(x0, y1, height), (x1, y1, height), ((x0 + x1) / 2, y0, height)], dtype=np.float64)
    return polys, [], refs, centre, True


def check_case(k, fields):
    name, before_name, store = fields[:3]
    form, level = int(fields[3]), int(fields[4])
    lower, zscale, a, b, height = (float(v) for v in fields[5:10])
    h = check_cylinder.grid(name)[0]
    h.update(oz=check_relief.full_header(name)["oz"])
    got = check_cylinder.grid(name)[1]
    before = check_cylinder.grid(before_name)[1]
    rings = check_cylinder.contours(store)
    polys, skirts, refs, centre, invert = solid(form, rings, before, h, height)
    polys = [turn(p, centre, a, b) for p in polys]
    skirts = [turn(p, centre, a, b) for p in skirts]
    refs = turn(refs, centre, a, b)
    if invert:
        top = max(max(p[:, 2].max() for p in polys), refs[:, 2].max())
        polys = [np.column_stack([p[:, :2], top - p[:, 2]]) for p in polys]
        refs = np.column_stack([refs[:, :2], top - refs[:, 2]])
    levelled = plane(refs) if level else None
    scale = zscale if form != 2 else 1.0
    x, y = check_cylinder.cell_centres(h)
    sx, sy, zu = h["stepx"], h["stepy"], h["zunit"]
    lo = np.full(x.shape, -np.inf)
    hi = np.full(x.shape, -np.inf)
    step = 1.5 * max(sx, sy)
    offsets = [(dx, dy) for dx in (-step, 0, step) for dy in (-step, 0, step)]
    cover = {o: np.zeros(x.shape, dtype=bool) for o in offsets}
    touch = {o: np.zeros(x.shape, dtype=bool) for o in offsets}
    # A span reaches up to half a cell beyond its crossings, and its scan
    # line lies 0.1 step Y (and retries) above the row centre.
    near = [(dx * sx, dy * sy) for dx in (-0.55, 0, 0.55) for dy in (-0.2, 0, 0.2)]
    for i, p in enumerate(polys + skirts):
        p = p.copy()
        if levelled is not None:
            p[:, 2] -= levelled[0] * p[:, 0] + levelled[1] * p[:, 1] + levelled[2]
        p[:, 2] = lower + scale * p[:, 2]
        xy = p[:, :2]
        full = i < len(polys)
        for o in offsets:
            hit = inside(xy, x + o[0], y + o[1])
            touch[o] |= hit
            if full:
                cover[o] |= hit
        pl = plane(p)
        if pl is None:
            hi = np.maximum(hi, np.where(inside(xy, x, y), p[:, 2].max() / zu + 1, -np.inf))
            continue
        slack = (abs(pl[0]) * sx + abs(pl[1]) * 0.25 * sy) / zu + 1
        for dx, dy in near:
            value = (pl[0] * (x + dx) + pl[1] * (y + dy) + pl[2]) / zu
            hi = np.maximum(hi, np.where(inside(xy, x + dx, y + dy), value + slack, -np.inf))
        if full:
            value = (pl[0] * x + pl[1] * y + pl[2]) / zu
            lo = np.maximum(lo, np.where(inside(xy, x, y), value - slack, -np.inf))
    interior = np.logical_and.reduce([cover[o] for o in offsets]) & np.isfinite(lo)
    outside = ~np.logical_or.reduce([touch[o] for o in offsets])
    bad = check_cylinder.cells_of(interior & ((got < lo) | (got > hi)))
    bad += check_cylinder.cells_of(outside & (got != before))
    ok = check_cylinder.report(bad, lambda r, c: f"case {k} row {r} col {c}: got {got[r, c]} want {lo[r, c]:.1f} .. "
                               f"{hi[r, c]:.1f} before {before[r, c]} interior {interior[r, c]}")
    print(f"case {k} covered {int(interior.sum())}")
    return ok


if __name__ == "__main__":
    sys.exit(check_cylinder.run_cases(sys.argv, check_case))
