#!/usr/bin/python3
"""Checks a contour relief against the distances of its cells from the
contours, with numpy and shapely.

  check_contour_relief.py edges RELIEF STORE LENGTH HEIGHT SIDE [LOWER]
      RELIEF is a 16-bit relief that was every cell 0 before one contour
      relief of the closed contours of STORE (13-byte records; a type-10
      record with z <= -10000 starts a further contour) was added to it. The
      profile falls straight from HEIGHT at distance 0 to 0 at LENGTH; LOWER
      (default 0) is added to every height. SIDE is "outside" or "inside":
      where the profile was stamped. Cells of the stamped side whose nearest
      contour point lies on an edge and at least LENGTH + 2 steps from every
      corner lie in row j = round(distance / s) from the edge (s the smaller
      step); row 0 holds the height at s/8, row j >= 1 the height at
      (j - 3/8) s, each within one Z unit, as long as that distance is not
      beyond LENGTH; every such cell farther than LENGTH + s/2 from the
      contours, and every cell of the other side farther than s, holds 0.
      Next to an edge that is not parallel to an axis the rows are not cell
      rows: such a cell holds a height between the profile at d + s and at
      d - s (d its distance), within one Z unit.
  check_contour_relief.py corner RELIEF X Y
      Prints the cell value nearest to the point (X, Y).

Exit 0 when everything matches, 1 with one line per difference (at most 20).
"""
import os
import sys

import numpy as np
from shapely.geometry import LineString, MultiPoint, Point, Polygon
from shapely.ops import unary_union
from shapely.vectorized import contains

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "relief_core"))
import check_relief  # noqa: E402

VECTOR = np.dtype([("type", "u1"), ("x", "<f4"), ("y", "<f4"), ("z", "<f4")])


def grid(name):
    return check_relief.full_header(name), check_relief.grid16(name)[1][::-1]  # row 0 at the origin's y


def rings(name):
    out, ring = [], []
    for r in np.fromfile(name, dtype=VECTOR):
        start = r["type"] == 11 or (r["type"] == 10 and r["z"] <= -10000)
        if start and ring:
            out.append(ring)
            ring = []
        if r["type"] in (10, 11):
            ring.append((float(r["x"]), float(r["y"])))
    if ring:
        out.append(ring)
    return [r for r in out if len(r) >= 4]


def edges(args):
    relief, store, length, height, side = args[:5]
    length, height = float(length), float(height)
    lower = float(args[5]) if len(args) > 5 else 0.0
    h, cells = grid(relief)
    s = min(h["stepx"], h["stepy"])
    polys = [Polygon(r) for r in rings(store)]
    area = unary_union(polys)
    boundary = unary_union([LineString(r) for r in rings(store)])
    straight = [LineString([a, b]) for r in rings(store) for a, b in zip(r, r[1:]) if a[0] == b[0] or a[1] == b[1]]
    axis_boundary = unary_union(straight) if straight else None
    corners = MultiPoint([p for r in rings(store) for p in r])
    ys = h["oy"] + np.arange(h["rows"]) * h["stepy"]
    xs = h["ox"] + np.arange(h["cols"]) * h["stepx"]
    gx, gy = np.meshgrid(xs, ys)
    inside = contains(area, gx, gy)
    stamped = ~inside if side == "outside" else inside
    dist = np.zeros(gx.shape)
    corner_dist = np.zeros(gx.shape)
    slanted = np.zeros(gx.shape, dtype=bool)
    for r in range(h["rows"]):
        for c in range(h["cols"]):
            p = Point(gx[r, c], gy[r, c])
            dist[r, c] = boundary.distance(p)
            corner_dist[r, c] = corners.distance(p)
            slanted[r, c] = axis_boundary is None or axis_boundary.distance(p) > dist[r, c] + 1e-6

    def profile(d):
        return height * (1 - d / length) if d < length else 0.0

    bad = []
    checked = 0
    for r in range(h["rows"]):
        for c in range(h["cols"]):
            v, d = int(cells[r, c]), float(dist[r, c])
            if stamped[r, c]:
                # Corners are left to their own tests: sharp ones reach
                # farther than the distance from the contour.
                along = np.sqrt(max(corner_dist[r, c] ** 2 - d * d, 0.0))  # from the foot to the nearest corner
                if along < length + 2 * s:
                    continue
                if d > length + s / 2:
                    if v != 0:
                        bad.append(f"row {r} col {c}: {v} at {d:.3f} beyond the profile")
                    continue
                if slanted[r, c]:
                    high = int(np.rint((profile(max(d - s, 0.0)) + lower) / h["zunit"]))
                    low = int(np.rint((profile(d + s) + lower) / h["zunit"]))
                    checked += 1
                    if not low - 1 <= v <= high + 1:
                        bad.append(f"row {r} col {c}: {v}, want {low}..{high} (slanted edge at {d:.3f})")
                    continue
                j = int(round(d / s))
                at = s / 8 if j == 0 else (j - 3 / 8) * s
                if at > length:
                    continue
                want = int(np.rint((profile(at) + lower) / h["zunit"]))
                checked += 1
                if abs(v - want) > 1:
                    bad.append(f"row {r} col {c}: {v}, want {want} (row {j} from the edge)")
            elif d > s and v != 0:
                bad.append(f"row {r} col {c}: {v} on the side not stamped ({d:.3f} from the edge)")
    if checked < 4:
        bad.append(f"only {checked} mid-edge cells checked")
    return bad


def corner(args):
    h, cells = grid(args[0])
    x, y = float(args[1]), float(args[2])
    c = int(round((x - h["ox"]) / h["stepx"]))
    r = int(round((y - h["oy"]) / h["stepy"]))
    print(int(cells[r, c]))
    return []


def main():
    mode, args = sys.argv[1], sys.argv[2:]
    bad = {"edges": edges, "corner": corner}[mode](args)
    for line in bad[:20]:
        print(line)
    sys.exit(1 if bad else 0)


if __name__ == "__main__":
    main()
