#!/usr/bin/python3
"""Checks the woven grid and masonry path files, and their float reliefs,
with numpy. Several checks run in one call, separated by "--".

  woven FILE X1 Y1 X2 Y2 SPACING WIDTH LIFT ROUNDED TURNED
      FILE holds horizontal and vertical strands (type 11 starts, type 12
      points, z the profile's height offset). At every crossing of a
      horizontal with a vertical strand inside the box exactly one strand
      lies above LIFT / 2 there; unrounded, the heights there are exactly 0
      and LIFT, and the horizontal strand j from the top is the raised one
      where it crosses vertical strand i from the left when i + j is even.
      TURNED 1: the file was turned by 90 degrees about the box centre (a
      square box keeps its place), and is turned back first. Prints
      "crossings N".
  masonry FILE X1 Y1 X2 Y2 COURSE BRICK
      FILE holds the course lines and the staggered head joints of the box
      as the masonry rule gives them (course height and brick length at
      least 0.1), record for record.
  turn FILE TURNED CX CY DEGREES
      Every record of TURNED is that of FILE turned by DEGREES about
      (CX, CY).
  clipped RELIEF BEFORE STORE
      RELIEF (float) differs from BEFORE only at cells inside the closed
      contours of STORE, and at some of them.
  joints RELIEF BEFORE STORE COURSE STONE DEPTH
      RELIEF (16-bit) is BEFORE with the joints of an unturned masonry cut
      into the one closed rectangle of STORE by a profile narrower than
      half a cell: every cell inside on a row a whole number of COURSE
      below the rectangle's top is DEPTH mm lower (one Z unit either way);
      on every other row only cells at a whole number of STONE / 2 from the
      rectangle's left edge changed by more than one Z unit, and those on
      a joint are DEPTH lower; nothing outside changed. Cells on the
      contour line may fall either way.
      Prints "courses N" (rows inside found cut over their whole width).
  raised RELIEF BEFORE STORE LOW HIGH
      RELIEF (16-bit) differs from BEFORE only inside the closed contours
      of STORE, at some of them, and every changed cell rose by LOW to
      HIGH mm (one Z unit either way). Prints "raised N".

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
BAD = []


def bad(text):
    BAD.append(text)


def strands(name):
    rec = np.fromfile(name, dtype=VECTOR)
    out, cur = [], []
    for r in rec:
        if r["type"] == 11 and cur:
            out.append(np.array(cur))
            cur = []
        cur.append((float(r["x"]), float(r["y"]), float(r["z"])))
    if cur:
        out.append(np.array(cur))
    return out


def height_along(strand, axis, at):
    """z of the polyline where its coordinate `axis` passes `at`, on the
    first segment of some length along it that holds `at` (vertical steps
    have no length along the strand)."""
    s = strand[1:] if len(strand) > 1 else strand  # the start record is a move
    for a, b in zip(s, s[1:]):
        lo, hi = min(a[axis], b[axis]), max(a[axis], b[axis])
        if hi - lo > 1e-6 and lo <= at <= hi:
            return float(a[2] + (b[2] - a[2]) * (at - a[axis]) / (b[axis] - a[axis]))
    return float("nan")


def woven(a):
    name = a[0]
    x1, y1, x2, y2, p, w, lift = map(float, a[1:8])
    rounded, turned = a[8] == "1", a[9] == "1"
    cx, cy = (x1 + x2) / 2, (y1 + y2) / 2
    hs, vs = [], []
    for s in strands(name):
        if turned:  # turned back by 90 degrees about the box centre
            s = np.column_stack([cx + (s[:, 1] - cy), cy - (s[:, 0] - cx), s[:, 2]])
        pts = s[1:] if len(s) > 1 else s
        if np.ptp(pts[:, 1]) < 1e-3:
            hs.append(s)
        elif np.ptp(pts[:, 0]) < 1e-3:
            vs.append(s)
        else:
            bad(f"strand neither horizontal nor vertical at {s[0]}")
    hs.sort(key=lambda s: -s[0, 1])
    vs.sort(key=lambda s: s[0, 0])
    n = 0
    for j, h in enumerate(hs):
        y = h[0, 1]
        for i, v in enumerate(vs):
            x = v[0, 0]
            if not (x1 <= x <= x2 and y1 <= y <= y2):
                continue
            zh, zv = height_along(h, 0, x), height_along(v, 1, y)
            n += 1
            up = (zh > lift / 2) + (zv > lift / 2)
            if up != 1:
                bad(f"crossing ({x:.3f}, {y:.3f}): horizontal {zh:.4f} vertical {zv:.4f}")
            if not rounded:
                if {round(zh, 4), round(zv, 4)} != {0.0, round(lift, 4)}:
                    bad(f"crossing ({x:.3f}, {y:.3f}): heights {zh} and {zv}")
                if (zh > lift / 2) != ((i + j) % 2 == 0):
                    bad(f"crossing i {i} j {j}: the horizontal strand at {zh}")
    if n == 0:
        bad("no crossing inside the box")
    print(f"crossings {n}")


def masonry(a):
    name = a[0]
    x1, y1, x2, y2, h, l = map(float, a[1:7])
    # The sizes as the program holds them: 4-byte floats, at least 0.1.
    least = np.float32(0.1)
    h, l = float(max(np.float32(h), least)), float(max(np.float32(l), least))
    want = []
    y, odd = y2, False
    while True:
        want += [(11, x1, y), (10, x2, y)]
        m = x1 + l / 2 if odd else x1
        while True:
            want += [(11, m, y), (10, m, y - h)]
            m += l
            if not m <= x2:
                break
        y -= h
        odd = not odd
        if y < y1:
            break
    rec = np.fromfile(name, dtype=VECTOR)
    if len(rec) != len(want):
        bad(f"{len(rec)} records, {len(want)} expected")
        return
    for r, (t, x, y) in zip(rec, want):
        if r["type"] != t or abs(r["x"] - x) > 1e-3 or abs(r["y"] - y) > 1e-3 or r["z"] != 0:
            bad(f"record {tuple(r)} expected {(t, x, y, 0)}")
    print(f"records {len(rec)}")


def turn(a):
    base = np.fromfile(a[0], dtype=VECTOR)
    turned = np.fromfile(a[1], dtype=VECTOR)
    cx, cy, deg = map(float, a[2:5])
    if len(base) != len(turned):
        bad(f"{len(turned)} turned records, {len(base)} expected")
        return
    t = np.radians(deg)
    dx, dy = base["x"].astype(np.float64) - cx, base["y"].astype(np.float64) - cy
    x = cx + dx * np.cos(t) - dy * np.sin(t)
    y = cy + dx * np.sin(t) + dy * np.cos(t)
    off = np.hypot(x - turned["x"], y - turned["y"])
    for k in np.nonzero(off > 2e-3)[0][:20]:
        bad(f"record {k}: ({turned['x'][k]}, {turned['y'][k]}) expected ({x[k]:.4f}, {y[k]:.4f})")
    if np.any(turned["z"] != base["z"]) or np.any(turned["type"] != base["type"]):
        bad("types or heights changed by the turn")


def clipped(a):
    h, _ = check_cylinder.grid(a[0])
    got = check_relief.cells(a[0], "f4", h["rows"], h["cols"])
    before = check_relief.cells(a[1], "f4", h["rows"], h["cols"])
    x, y = check_cylinder.cell_centres(h)
    inside, near = check_cylinder.inside_and_margin(check_cylinder.contours(a[2]), x, y)
    changed = got != before
    # Cells on the contour line may fall either way.
    outside = changed & ~inside & (near > 0.5 * np.hypot(h["stepx"], h["stepy"]))
    for r, c in list(zip(*np.nonzero(outside)))[:20]:
        bad(f"cell ({x[r, c]:.2f}, {y[r, c]:.2f}) outside the contours changed: {before[r, c]} -> {got[r, c]}")
    if not np.any(changed & inside):
        bad("nothing inside the contours changed")
    print(f"changed {int(np.count_nonzero(changed))}")


def changed16(a):
    """The cells of two 16-bit reliefs, and those that changed: none may lie
    outside the contours of a[2] off the contour line."""
    h, got = check_cylinder.grid(a[0])
    _, before = check_cylinder.grid(a[1])
    x, y = check_cylinder.cell_centres(h)
    rings = check_cylinder.contours(a[2])
    inside, near = check_cylinder.inside_and_margin(rings, x, y)
    changed = got != before
    edge = near <= 0.5 * np.hypot(h["stepx"], h["stepy"])
    for r, c in list(zip(*np.nonzero(changed & ~inside & ~edge)))[:20]:
        bad(f"cell ({x[r, c]:.2f}, {y[r, c]:.2f}) outside the contours changed: {before[r, c]} -> {got[r, c]}")
    return h, got, before, x, y, rings, changed, inside & ~edge


def joints(a):
    h, got, before, x, y, rings, changed, clear = changed16(a)
    course, stone, depth = float(a[3]), float(a[4]), float(a[5])
    xs = [p[0] for ring in rings for p in ring]
    ys = [p[1] for ring in rings for p in ring]
    left, right, top, bottom = min(xs), max(xs), max(ys), min(ys)
    cut = np.rint(depth / h["zunit"])
    k = (top - y) / course
    on_course = np.abs(k - np.rint(k)) < 1e-3
    j = (x - left) / (stone / 2)
    on_joint = np.abs(j - np.rint(j)) < 1e-3
    within = (x >= left - 1e-3) & (x <= right + 1e-3) & (y >= bottom - 1e-3) & (y <= top + 1e-3)
    # A change of one Z unit is rounding at the profile's edge, not a joint.
    wrong = (np.abs(got - before) > 1) & ~((on_course | on_joint) & within)
    for r, c in list(zip(*np.nonzero(wrong)))[:20]:
        bad(f"cell ({x[r, c]:.2f}, {y[r, c]:.2f}) is on no joint but changed: {before[r, c]} -> {got[r, c]}")
    depth_off = changed & (on_course | on_joint) & (np.abs(before - got - cut) > 1)
    for r, c in list(zip(*np.nonzero(depth_off)))[:20]:
        bad(f"joint cell ({x[r, c]:.2f}, {y[r, c]:.2f}) cut {before[r, c] - got[r, c]}, {cut} expected")
    courses = 0
    for r in range(h["rows"]):
        row = clear[r] & on_course[r]
        if not np.any(row):
            continue
        if np.all(changed[r][row]):
            courses += 1
        else:
            bad(f"course row y {y[r, 0]:.2f} not cut over the whole width")
    print(f"courses {courses}")


def raised(a):
    h, got, before, x, y, rings, changed, _ = changed16(a)
    low, high = np.rint(float(a[3]) / h["zunit"]), np.rint(float(a[4]) / h["zunit"])
    rise = got - before
    off = changed & ((rise < low - 1) | (rise > high + 1))
    for r, c in list(zip(*np.nonzero(off)))[:20]:
        bad(f"cell ({x[r, c]:.2f}, {y[r, c]:.2f}) rose {rise[r, c]}, {low} .. {high} expected")
    if not np.any(changed):
        bad("nothing changed")
    print(f"raised {int(np.count_nonzero(changed))}")


def main(argv):
    modes = {"woven": (woven, 10), "masonry": (masonry, 7), "turn": (turn, 5), "clipped": (clipped, 3),
             "joints": (joints, 6), "raised": (raised, 5)}
    checks, cur = [], []
    for a in argv[1:]:
        if a == "--":
            checks.append(cur)
            cur = []
        else:
            cur.append(a)
    checks.append(cur)
    for c in checks:
        if not c or c[0] not in modes or len(c) - 1 != modes[c[0]][1]:
            print(__doc__)
            return 2
        modes[c[0]][0](c[1:])
    for b in BAD[:20]:
        print(b)
    return 1 if BAD else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
