#!/usr/bin/python3
"""Checks the relief of the braided strands' session with numpy.

  check_braided_strands.py RELIEF EIGHT LINE CX CY
      RELIEF is the 16-bit relief (flat before) after, merged by maximum:
      the cross-section relief on the closed figure-eight EIGHT ("x,y;..."
      as the list keeps it; its first and third segments cross) with a
      profile falling from 5 mm to 0 over 5 mm, cross form 2, order 2,
      width 20, inner width 16, height factor 1.2 (lift 1 mm), no
      run-outs; the weave strand on LINE ("x,y;x,y", 60 mm) with heights
      1, 2, 1, inner width 5, middle 0.5; the spiral round (CX, CY) from
      radius 10 to 0, step 1 a turn, 2 degrees, heights 0.1 to 4, circles
      "K", the same profile. It checks, within one Z unit and one step of
      the profile table:
        - cells whose reach to the crossing zones (10 mm along both strands
          of the crossing) exceeds 6 mm hold the plain sweep 5 - d of the
          figure-eight (d the distance to it);
        - cells within 0.15 mm of the flat top 6.5 to 7 mm from the
          crossing hold 6 - d on the strand whose segment comes first
          (over) and 4 - d on the other (under), d the distance to the flat
          top (8 mm either side of the crossing);
        - cells within 3 mm of the line's middle stretch (27.5 to 32.5 mm
          along it; 0.5 mm kept from its ends) hold 10 - d (raised by h0);
        - the cell nearest to each spiral point (radius 2 and more) holds
          5 + z - e .. 5 + z, z the point's height, e its distance.
      Prints the counts of cells checked.

Exit 0 when everything matches, 1 with one line per difference (at most 20).
"""
import os
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "relief_operations"))
sys.path.insert(0, os.path.join(HERE, "..", "relief_core"))
import check_cylinder  # noqa: E402

BAD = []


def points(text):
    return [tuple(float(v) for v in p.split(",")) for p in text.strip(";").split(";")]


def seg_distance(x, y, a, b):
    (ax, ay), (bx, by) = a, b
    dx, dy = bx - ax, by - ay
    ll = dx * dx + dy * dy
    t = np.zeros_like(x) if ll == 0 else np.clip(((x - ax) * dx + (y - ay) * dy) / ll, 0, 1)
    return np.hypot(x - ax - t * dx, y - ay - t * dy)


def pieces(path, ranges):
    """The pieces of the polyline whose distance along it lies in one of the
    ranges (lo, hi), as segments."""
    out = []
    s = 0.0
    for a, b in zip(path, path[1:]):
        length = np.hypot(b[0] - a[0], b[1] - a[1])
        for lo, hi in ranges:
            u, v = max(lo, s), min(hi, s + length)
            if v > u and length > 0:
                f, g = (u - s) / length, (v - s) / length
                out.append(((a[0] + f * (b[0] - a[0]), a[1] + f * (b[1] - a[1])),
                            (a[0] + g * (b[0] - a[0]), a[1] + g * (b[1] - a[1]))))
        s += length
    return out


def distance_to(x, y, segments):
    d = np.full(x.shape, np.inf)
    for a, b in segments:
        d = np.minimum(d, seg_distance(x, y, a, b))
    return d


def expect(what, mask, got, want, tol):
    diff = np.abs(got - want) > tol
    for r, c in list(zip(*np.nonzero(mask & diff)))[:20]:
        BAD.append(f"{what}: cell {r},{c} holds {got[r, c]:.4f}, {want[r, c]:.4f} expected")
    n = int(np.count_nonzero(mask))
    if n == 0:
        BAD.append(f"{what}: no cell checked")
    print(f"{what} {n}")


def main(argv):
    if len(argv) != 6:
        print(__doc__)
        return 2
    h, cells = check_cylinder.grid(argv[1])
    raw = open(argv[1], "rb").read(128)
    oz = float(np.frombuffer(raw, "<f4", 1, 30)[0])
    v = cells * h["zunit"] + oz
    # One Z unit, and one step of the 10000-height profile table (5 mm long):
    # the discs at the joints read the table without interpolation.
    tol = h["zunit"] * 1.01 + 5.0 / 9999
    x, y = check_cylinder.cell_centres(h)
    eight = points(argv[2])
    line = points(argv[3])
    cx, cy = float(argv[4]), float(argv[5])

    # The braid: the crossing of segments 1 and 3.
    (p0, p1, p2, p3) = eight[0], eight[1], eight[2], eight[3]
    d1 = np.subtract(p1, p0)
    d2 = np.subtract(p2, p3)
    e = np.subtract(p2, p0)
    det = d1[0] * d2[1] - d1[1] * d2[0]
    w = (e[0] * d2[1] - e[1] * d2[0]) / det
    cum = np.concatenate([[0], np.cumsum([np.hypot(b[0] - a[0], b[1] - a[1]) for a, b in zip(eight, eight[1:])])])
    cross = (p0[0] + w * d1[0], p0[1] + w * d1[1])
    c1 = w * np.hypot(*d1)
    c2 = cum[2] + np.hypot(cross[0] - p2[0], cross[1] - p2[1])
    total = cum[-1]
    zone = [(c1 - 10, c1 + 10), (c2 - 10, c2 + 10)]
    outside = [(-1, c1 - 10), (c1 + 10, c2 - 10), (c2 + 10, total + 1)]
    near_eight = (x < 33) & (y < 38)  # the spiral reaches down to x 35, the line to y 41
    d_zone = distance_to(x, y, pieces(eight, zone))
    d_plain = distance_to(x, y, pieces(eight, outside))
    expect("plain", near_eight & (d_zone > 6), v, np.maximum(0, 5 - d_plain), tol)
    top1 = pieces(eight, [(c1 - 7, c1 - 6.5), (c1 + 6.5, c1 + 7)])
    top2 = pieces(eight, [(c2 - 7, c2 - 6.5), (c2 + 6.5, c2 + 7)])
    # Cells near the stretch 6.5 to 7 mm from the crossing take the nearest
    # point of the whole flat top (8 mm either side).
    flat1 = distance_to(x, y, pieces(eight, [(c1 - 8, c1 + 8)]))
    flat2 = distance_to(x, y, pieces(eight, [(c2 - 8, c2 + 8)]))
    d_top1, d_top2 = distance_to(x, y, top1), distance_to(x, y, top2)
    expect("over", near_eight & (d_top1 < 0.15), v, 6 - flat1, tol)
    expect("under", near_eight & (d_top2 < 0.15), v, 4 - flat2, tol)

    # The strand's middle stretch.
    (ax, ay), (bx, by) = line
    length = np.hypot(bx - ax, by - ay)
    mid = pieces(line, [(length / 2 - 2.0, length / 2 + 2.0)])
    d_mid = distance_to(x, y, mid)
    along = ((x - ax) * (bx - ax) + (y - ay) * (by - ay)) / length
    middle = (np.abs(along - length / 2) <= 2.0) & (d_mid <= 3)
    expect("middle", middle, v, 10 - d_mid, tol)

    # The spiral's points after the outer circle (181 steps of 2 degrees).
    da, dz, dr = np.radians(2.0), 2.0 / 360.0 * 0.39, -1.0 / 180
    checked = 0
    for j in range(0, 1800, 3):
        radius = 10 + (j + 1) * dr
        z = 0.1 + j * dz
        if radius < 2 or z > 4:
            break
        a = (j + 2) * da
        px, py = cx + radius * np.cos(a), cy + radius * np.sin(a)
        c = int(np.rint((px - h["ox"]) / h["stepx"]))
        r = h["rows"] - 1 - int(np.rint((py - h["oy"]) / h["stepy"]))
        dist = np.hypot(x[r, c] - px, y[r, c] - py)
        got = v[r, c]
        if not (5 + z - dist - tol <= got <= 5 + z + 0.01 + tol):
            BAD.append(f"spiral point {j} ({px:.3f}, {py:.3f}) z {z:.4f}: cell holds {got:.4f}")
        checked += 1
    print(f"spiral {checked}")
    for b in BAD[:20]:
        print(b)
    return 1 if BAD else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
