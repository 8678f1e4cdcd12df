#!/usr/bin/python3
"""Recomputes the inclined plane and the ball surface with numpy and compares it with the relief
the program wrote.

  check_surfaces.py plane3 RELIEF BEFORE STORE MODE X1 Y1 Z1 X2 Y2 Z2 X3 Y3 Z3
      The plane through the three points (numpy's least squares on the
      3 x 3 system), evaluated on each cell's scan line (0.1 of a cell step
      above its centre, where the crossings are taken).
  check_surfaces.py plane4 RELIEF BEFORE STORE MODE X1 Y1 Z1 ... X4 Y4 Z4
      Along each scan line the points where the line meets the lines of the
      sides P1-P2, P2-P4, P4-P3, P3-P1 (sides parallel to the row left out),
      sorted by x and joined linearly, extrapolated past the outer ones.
  check_surfaces.py ball RELIEF BEFORE STORE MODE H EDGE BASE CX CY RX RY PROFILE
      The dome: the cap of the ellipsoid (semi-axes RX, RY, RY, its top H
      above the base plane at (CX, CY)) times the edge profile PROFILE
      (13-byte records, its x times EDGE; the last height past its end) at
      the cell's distance from the nearest contour segment (every segment
      measured), plus BASE. A cell of an odd column may instead hold the
      mean of its neighbours' (filled along the row).
  check_surfaces.py flat RELIEF BEFORE STORE MODE HEIGHT AROUND
      The edge surface without edge profile: cells inside the contours
      (AROUND 1: outside them) take round(HEIGHT / Z unit) exactly.
  check_surfaces.py gradient RELIEF BEFORE STORE MODE REFERENCE CONTOUR
      The gradient from a marked reference: STORE is the operation's chain
      with its marks (type-12 records of z -1 and -2 around the reference's
      vertices). A cell takes R, the nearest point of the reference, and H,
      the crossing of the ray from R through the cell with the contour
      nearest to the cell (beyond 0.001 from R), its height interpolated
      along that segment; the height REFERENCE + (H.z - REFERENCE) |P - R| /
      |H - R|, stored from 0.0005 on.
  check_surfaces.py transition RELIEF BEFORE MODE AX AY BX BY FIRST SECOND LOWER
      The profile transition along the line A-B: the band's half-width
      passes from the first profile's length W1 at A to the second's W2 at
      B; a cell whose foot lies on the segment, at s from A and e from the
      line, takes u = e / w, the profiles' heights at u of their lengths
      (their last heights, at least 0.001, from u = 1 on) blended
      h1 + s (h2 - h1) / |AB|, plus LOWER. Cells inside the band's outline
      are written, the others left. Its scan lines lie 0.2 of a cell step
      above the cell centres (the band is scanned from its box).
  check_surfaces.py radius RELIEF BEFORE MODE AX AY BX BY PROFILE BASE
      The polygon radius along the axis A-B: PROFILE gives the radius R
      along the axis (linear on the segment of the first point in file order
      at or beyond the distance, negative radii 0, 0 past them all). A
      cell of the rectangle of half-width R_max around the axis takes
      sqrt(R^2 - d^2) where d < R (d from the segment; from B where the
      foot falls outside it), plus BASE where above 0, else 0.
  RELIEF is the 16-bit relief after the operation, BEFORE the one before it
  (same grid; 0: every cell 0), STORE the closed contours. Cells whose
  centre lies inside the contours take the surface's height in Z units,
  merged into BEFORE by MODE; cells within 0.75 of a step of a contour may
  be either; every cell may be one Z unit off.

Exit 0 when everything matches, 1 with one line per difference (at most 20).
"""
import os
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "relief_core"))
import check_cylinder as cyl  # noqa: E402
import check_relief  # noqa: E402


def plane3(points, x, y):
    a = np.array([[px, py, 1.0] for px, py, _ in points])
    z = np.array([pz for _, _, pz in points])
    (ca, cb, cc), *_ = np.linalg.lstsq(a, z, rcond=None)
    return ca * x + cb * y + cc


def plane4(points, x, y):
    p = points
    sides = [(p[0], p[1]), (p[1], p[3]), (p[2], p[3]), (p[0], p[2])]
    out = np.zeros(x.shape)
    for r in range(x.shape[0]):
        yy = y[r, 0]
        xs, zs = [], []
        for (ux, uy, uz), (vx, vy, vz) in sides:
            if vy == uy:
                continue
            t = (yy - uy) / (vy - uy)
            xs.append(ux + t * (vx - ux))
            zs.append(uz + t * (vz - uz))
        order = np.argsort(xs, kind="stable")
        xs, zs = np.array(xs)[order], np.array(zs)[order]
        row = x[r]
        if len(xs) == 1:
            out[r] = zs[0]
            continue
        k = np.clip(np.searchsorted(xs[:-1], row, side="left") - 1, 0, len(xs) - 2)
        out[r] = zs[k] + (row - xs[k]) * (zs[k + 1] - zs[k]) / (xs[k + 1] - xs[k])
    return out


def grids(after_name, before_name):
    """The relief after and the relief before ("0": none, all cells empty)."""
    h, after = cyl.grid(after_name)
    if before_name == "0":
        return h, after, {"high": 0}, np.zeros_like(after)
    hb, before = cyl.grid(before_name)
    return h, after, hb, before


def scan_points(h, lift):
    """The cell centres, x in float64, and the y the scan samples: lift of a step above the centre."""
    x, y = cyl.cell_centres(h)
    return x.astype(np.float64), y, y.astype(np.float64) + lift * h["stepy"]


def ball(argv):
    after_name, before_name, store = argv[2:5]
    mode = int(argv[5])
    h_, edge, base, cx, cy, rx, ry = (float(v) for v in argv[6:13])
    rec = np.fromfile(argv[13], dtype=cyl.VECTOR)
    px = rec["x"].astype(np.float64) * edge
    py = rec["y"].astype(np.float64)
    h, after, hb, before = grids(after_name, before_name)
    x, y, scan = scan_points(h, 0.1)
    rings = cyl.contours(store)
    odd, near = cyl.inside_and_margin(rings, x, y)
    d = np.full(x.shape, np.inf)
    for ring in rings:
        for (x1, y1), (x2, y2) in zip(ring, ring[1:]):
            d = np.minimum(d, cyl.segment_distance(x, scan, x1, y1, x2, y2))
    p = np.where(d < px[-1], np.interp(d, px, py), py[-1])
    u = (x - cx) * ry / rx
    v = scan - cy
    s2 = u * u + v * v
    cap = np.where(s2 < ry * ry, np.sqrt(np.maximum(ry * ry - s2, 0)) - (ry - h_), 0)
    cap = np.maximum(cap, 0)
    zunit = np.float64(np.float32(h["zunit"]))
    source = np.rint((p * cap + base) / zunit).astype(np.int64)
    # Odd columns filled from their even neighbours (the span ends computed).
    filled = source.copy()
    filled[:, 1:-1:2] = np.rint((source[:, 0:-2:2] + source[:, 2::2]) / 2.0)
    return compare(after, before, source, odd, near, mode, h, hb, filled)

def flat(argv):
    after_name, before_name, store = argv[2:5]
    mode, height, around = int(argv[5]), float(argv[6]), int(argv[7])
    h, after = cyl.grid(after_name)
    hb, before = cyl.grid(before_name)
    x, y = cyl.cell_centres(h)
    odd, near = cyl.inside_and_margin(cyl.contours(store), x, y)
    if around:
        odd = ~odd
    zunit = np.float64(np.float32(h["zunit"]))
    source = np.full(after.shape, int(np.rint(height / zunit)), dtype=np.int64)
    merged, _ = check_relief.merge16(source, before, mode, h["zunit"], hb["high"])
    empty = np.full(source.shape, check_relief.NO16, dtype=np.int64)
    untouched, _ = check_relief.merge16(empty, before, mode, h["zunit"], hb["high"])
    sure = near > 0.75 * max(h["stepx"], h["stepy"])
    ok = cyl.report(np.argwhere(odd & sure & (after != merged)),
                    lambda r, c: f"filled: file row {r} column {c}: {after[r, c]} != {merged[r, c]}")
    ok &= cyl.report(np.argwhere(~odd & sure & (after != untouched)),
                     lambda r, c: f"left: file row {r} column {c}: {after[r, c]} != {untouched[r, c]}")
    if (odd & sure).sum() < 10:
        print("a fixture too small to show anything")
        ok = False
    return 0 if ok else 1


def gradient_chain(name, reference_height, contour_height):
    rec = np.fromfile(name, dtype=cyl.VECTOR)
    chain, reference, inside, done = [], [], False, False
    for r in rec:
        mark = r["type"] == 12 and r["z"] in (-1.0, -2.0)
        if mark and not done and not inside and r["z"] == -1.0:
            inside = True
            continue
        if mark and inside and r["z"] == -2.0:
            inside, done = False, True
            continue
        if mark:
            continue
        z = reference_height if inside else contour_height
        chain.append((int(r["type"]), float(r["x"]), float(r["y"]), z))
        if inside:
            reference.append((float(r["x"]), float(r["y"]), z))
    return chain, reference


def gradient_height(chain, reference, x, y):
    # R: the nearest vertex or foot on the reference's segments.
    rx = np.full(x.shape, reference[0][0])
    ry = np.full(x.shape, reference[0][1])
    best = np.hypot(x - rx, y - ry)
    for (ax, ay, _), (bx, by, _) in zip(reference, reference[1:]):
        d = np.hypot(x - bx, y - by)
        take = d < best
        rx, ry, best = np.where(take, bx, rx), np.where(take, by, ry), np.where(take, d, best)
        dx, dy = bx - ax, by - ay
        squared = dx * dx + dy * dy
        if squared <= 0:
            continue
        t = ((x - ax) * dx + (y - ay) * dy) / squared
        fx, fy = ax + t * dx, ay + t * dy
        df = np.hypot(x - fx, y - fy)
        take = (t >= 0) & (t <= 1) & (df < best)
        rx, ry, best = np.where(take, fx, rx), np.where(take, fy, ry), np.where(take, df, best)
    ux, uy = x - rx, y - ry
    nearest = np.full(x.shape, 9999.0)
    hz = np.zeros(x.shape)
    reach = np.zeros(x.shape)
    found = np.zeros(x.shape, dtype=bool)
    for (_, ax, ay, az), (bt, bx, by, bz) in zip(chain, chain[1:]):
        if bt not in (10, 12):
            continue
        ex, ey = bx - ax, by - ay
        det = ux * ey - uy * ex
        with np.errstate(divide="ignore", invalid="ignore"):
            t = ((ax - rx) * ey - (ay - ry) * ex) / det
            s = ((ax - rx) * uy - (ay - ry) * ux) / det
        cx, cy = rx + t * ux, ry + t * uy
        from_r = np.hypot(cx - rx, cy - ry)
        to_cell = np.hypot(cx - x, cy - y)
        take = (det != 0) & (t >= 0) & (s >= 0) & (s <= 1) & (from_r >= 0.001) & (to_cell < nearest)
        nearest = np.where(take, to_cell, nearest)
        hz = np.where(take, az + s * (bz - az), hz)
        reach = np.where(take, from_r, reach)
        found |= take
    rz = reference[0][2]
    with np.errstate(divide="ignore", invalid="ignore"):
        height = np.where(reach > 0, rz + (hz - rz) * best / reach, rz)
    return np.where(found, height, 0.0)


def gradient(argv):
    after_name, before_name, store = argv[2:5]
    mode = int(argv[5])
    reference_height, contour_height = float(argv[6]), float(argv[7])
    chain, reference = gradient_chain(store, reference_height, contour_height)
    if not reference:
        print("no reference marked in the chain")
        return 1
    h, after, hb, before = grids(after_name, before_name)
    x, y, scan = scan_points(h, 0.1)
    height = gradient_height(chain, reference, x, scan)
    zunit = np.float64(np.float32(h["zunit"]))
    source = np.where(height >= 0.0005, np.rint(height / zunit), check_relief.NO16).astype(np.int64)
    odd, near = cyl.inside_and_margin(cyl.contours(store), x, y)
    return compare(after, before, source, odd, near, mode, h, hb)


def profile_at(name, u):
    px, py = cyl.profile(name)
    end = max(py[-1], 0.001)
    return px[-1], np.where(u < 1, np.interp(u * px[-1], px, py), end)


def transition(argv):
    after_name, before_name = argv[2:4]
    mode = int(argv[4])
    ax, ay, bx, by = (float(v) for v in argv[5:9])
    first, second, lower = argv[9], argv[10], float(argv[11])
    h, after, hb, before = grids(after_name, before_name)
    x, y, scan = scan_points(h, 0.2)
    dx, dy = bx - ax, by - ay
    length = np.hypot(dx, dy)
    t = ((x - ax) * dx + (scan - ay) * dy) / (length * length)
    s = t * length
    e = np.hypot(x - (ax + t * dx), scan - (ay + t * dy))
    w1 = cyl.profile(first)[0][-1]
    w2 = cyl.profile(second)[0][-1]
    w = w1 + (w2 - w1) * s / length
    u = np.where(w > 0, e / w, 1.0)
    h1 = profile_at(first, u)[1]
    h2 = profile_at(second, u)[1]
    height = h1 + s * (h2 - h1) / length + lower
    zunit = np.float64(np.float32(h["zunit"]))
    on = (t >= 0) & (t <= 1)
    source = np.where(on, np.rint(height / zunit), check_relief.NO16).astype(np.int64)
    nx, ny = -dy / length, dx / length
    outline = [(ax + nx * w1, ay + ny * w1), (bx + nx * w2, by + ny * w2), (bx - nx * w2, by - ny * w2),
               (ax - nx * w1, ay - ny * w1), (ax + nx * w1, ay + ny * w1)]
    odd, near = cyl.inside_and_margin([outline], x, y)
    return compare(after, before, source, odd, near, mode, h, hb)


def radius(argv):
    after_name, before_name = argv[2:4]
    mode = int(argv[4])
    ax, ay, bx, by = (float(v) for v in argv[5:9])
    px, py = cyl.profile(argv[9])
    py = np.maximum(py, 0)
    base = float(argv[10])
    h, after, hb, before = grids(after_name, before_name)
    x, y, scan = scan_points(h, 0.1)
    dx, dy = bx - ax, by - ay
    length = np.hypot(dx, dy)
    t = ((x - ax) * dx + (scan - ay) * dy) / (length * length)
    on = (t >= 0) & (t <= 1)
    d = np.where(on, np.hypot(x - (ax + t * dx), scan - (ay + t * dy)), np.hypot(x - bx, scan - by))
    s = np.where(on, t * length, length)
    # The segment of the first point at or beyond s, in file order (a curve
    # may turn back); 0 past them all.
    r = np.zeros(s.shape)
    for k in range(len(px) - 1, 0, -1):
        f = np.maximum(s - px[k - 1], 0.0001)
        at = np.where(px[k] >= s, py[k - 1] + f * (py[k] - py[k - 1]) / np.maximum(px[k] - px[k - 1], f), np.nan)
        r = np.where(np.isnan(at), r, at)
    r_max = py.max()
    height = np.where(d < r, np.minimum(np.sqrt(np.maximum(r * r - d * d, 0)), r_max), 0.0)
    height = np.where(height > 0, height + base, height)
    zunit = np.float64(np.float32(h["zunit"]))
    source = np.rint(height / zunit).astype(np.int64)
    nx, ny = -dy / length * r_max, dx / length * r_max
    outline = [(ax - nx, ay - ny), (bx - nx, by - ny), (bx + nx, by + ny), (ax + nx, ay + ny), (ax - nx, ay - ny)]
    odd, near = cyl.inside_and_margin([outline], x, y)
    return compare(after, before, source, odd, near, mode, h, hb)


def compare(after, before, source, odd, near, mode, h, hb, alternative=None):
    """Cells sure inside hold the source merged by the mode (or the alternative merged), cells sure
    outside the relief before."""
    merged, _ = check_relief.merge16(source, before, mode, h["zunit"], hb["high"])
    empty = np.full(source.shape, check_relief.NO16, dtype=np.int64)
    untouched, _ = check_relief.merge16(empty, before, mode, h["zunit"], hb["high"])
    sure = near > 0.75 * max(h["stepx"], h["stepy"])
    inner, outer = odd & sure, ~odd & sure
    close = lambda a, b: np.abs(a - b) <= 1
    wrong = inner & ~close(after, merged)
    said = lambda r, c: f"inside: file row {r} column {c}: {after[r, c]} != {merged[r, c]}"
    if alternative is not None:
        other, _ = check_relief.merge16(alternative, before, mode, h["zunit"], hb["high"])
        wrong &= ~close(after, other)
        said = lambda r, c: (f"inside: file row {r} column {c}: {after[r, c]} != {merged[r, c]}"
                             f" or {other[r, c]}")
    ok = cyl.report(np.argwhere(wrong), said)
    ok &= cyl.report(np.argwhere(outer & ~close(after, untouched)),
                     lambda r, c: f"outside: file row {r} column {c}: {after[r, c]} != {untouched[r, c]}")
    if inner.sum() < 10:
        print(f"only {inner.sum()} cells inside: a fixture too small to show anything")
        ok = False
    return 0 if ok else 1

def main(argv):
    if len(argv) == 8 and argv[1] == "flat":
        return flat(argv)
    if len(argv) == 8 and argv[1] == "gradient":
        return gradient(argv)
    if len(argv) == 12 and argv[1] == "transition":
        return transition(argv)
    if len(argv) == 11 and argv[1] == "radius":
        return radius(argv)
    if len(argv) == 14 and argv[1] == "ball":
        return ball(argv)
    if len(argv) < 6 or argv[1] not in ("plane3", "plane4"):
        print(__doc__)
        return 2
    kind = argv[1]
    after_name, before_name, store = argv[2:5]
    mode = int(argv[5])
    values = [float(v) for v in argv[6:]]
    count = 3 if kind == "plane3" else 4
    if len(values) != 3 * count:
        print(__doc__)
        return 2
    points = [tuple(values[3 * i:3 * i + 3]) for i in range(count)]
    h, after, hb, before = grids(after_name, before_name)
    x, y, scan = scan_points(h, 0.1)
    height = plane3(points, x, scan) if kind == "plane3" else plane4(points, x, scan)
    zunit = np.float64(np.float32(h["zunit"]))
    source = np.rint(height / zunit).astype(np.int64)
    odd, near = cyl.inside_and_margin(cyl.contours(store), x, y)
    return compare(after, before, source, odd, near, mode, h, hb)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
