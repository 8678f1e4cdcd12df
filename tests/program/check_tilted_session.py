#!/usr/bin/env python3
"""Writes the relief of the multi-axis session and checks what it wrote, with numpy.

write RELIEF: a 16-bit relief (128-byte header, rows of int16, the first row the highest y) of 21 rows x 41
    columns at 0.5 mm from (0, 0), rising 20 degrees along X (cell = 100 x column at a Z unit of
    0.5 tan 20 / 100).
tilted PATHFILE RELIEF OFFSET_A OFFSET_B RADIUS DEPTH: after the path file's 12-record tool header every
    point record (types 11, 12) follows an angle record (131, z 0); every point's angles are aB =
    arctan(Z unit x -slope x 2.826 / 1.913) + OFFSET_B (the five-tap smoothing) and aA = OFFSET_A, within
    1e-4, the slope fitted to the relief by least squares; the contour is entered along the tilted axis:
    the move and the approach point lie RADIUS along the axis above the contact, which lies at the
    relief's bilinear depth, and the point after it DEPTH along the axis below it. Prints "points N".
sides LEFT RIGHT: two drawing files (".SLD": the vector section between the offsets at bytes 77 and 81,
    layer and extents records left out) of two conversions of one path for the standing mould's left and right hand: the same
    record types, points with opposite X and Y and the same Z, swivels (y of the angle records that are
    not all zero) 180 degrees apart within the swivel limits of +-90 degrees. Prints "points N".
without PATHFILE DRAWING: the drawing file's vector section holds the records of PATHFILE without its angle
    records, byte for byte (the extents records of both left out).
turned BEFORE AFTER A_DEG B_DEG: AFTER is BEFORE turned by the tilt correction: every point (types 10, 12) turned
    in (x, z) by A, then in (y, z) by B about the origin, after the last angle record with aA + B and aB + A;
    the first point of a contour after a zero angle record and a move at its x, y with z 0; the moves dropped,
    other records kept (the extents records, which the copy into a layer computes, left out); within 1e-4.
    Prints "points N".
"""
import struct
import sys

import numpy as np

from relief_drape import read_relief, write_relief

RECORD = np.dtype([("type", "u1"), ("x", "<f4"), ("y", "<f4"), ("z", "<f4")])
ROWS, COLS, STEP = 21, 41, 0.5
UNIT = STEP * np.tan(np.radians(20)) / 100
SCALE = 2.826 / 1.913
TOL = 1e-4


def write(name):
    write_relief(name, np.tile((np.arange(COLS) * 100).astype("<i2"), (ROWS, 1)), STEP, UNIT, b"SLOPE20")


def depth(relief, x, y):
    cells, high, sx, sy, unit, ox, oy = relief
    u, v = (x - ox) / sx, (y - oy) / sy
    c = int(np.clip(np.floor(u), 0, cells.shape[1] - 2))
    r = int(np.clip(np.floor(v), 0, cells.shape[0] - 2))
    fx, fy = u - c, v - r
    low = cells[r, c] + (cells[r, c + 1] - cells[r, c]) * fx
    up = cells[r + 1, c] + (cells[r + 1, c + 1] - cells[r + 1, c]) * fx
    return (high - (low + (up - low) * fy)) * unit


def points_with_angles(recs, errors):
    out = []
    for i, r in enumerate(recs):
        if r["type"] not in (11, 12):
            continue
        if i == 0 or recs[i - 1]["type"] != 131 or recs[i - 1]["z"] != 0:
            errors.append(f"record {i} (type {r['type']}) follows no angle record")
            continue
        a = recs[i - 1]
        out.append((int(r["type"]), float(r["x"]), float(r["y"]), float(r["z"]), float(a["x"]), float(a["y"])))
    return out


def tilted(path, relief_name, off_a, off_b, radius, engrave):
    relief = read_relief(relief_name)
    cells, high, sx, sy, unit, ox, oy = relief
    xs = np.arange(cells.shape[1]) * sx
    slope = np.polyfit(xs, cells[0], 1)[0]
    want_b = np.arctan(unit * -slope * SCALE) + off_b
    recs = np.fromfile(path, dtype=RECORD)[12:]
    errors = []
    pts = points_with_angles(recs, errors)
    if len(pts) < 6:
        errors.append(f"{len(pts)} points")
    for k, p in enumerate(pts):
        if p[0] == 12 and (abs(p[5] - want_b) > TOL or abs(p[4] - off_a) > TOL):
            errors.append(f"point {k} angles ({p[4]:.6f}, {p[5]:.6f}), numpy ({off_a:.6f}, {want_b:.6f})")
    if len(pts) >= 4:
        move, approach, contact, plunge = pts[:4]
        a_a, a_b = contact[4], contact[5]
        d = depth(relief, contact[1], contact[2])
        axis = np.array([np.sin(a_b), np.sin(a_a), -np.cos(a_b) * np.cos(a_a)])
        c = np.array(contact[1:4])
        checks = [("contact depth", contact[3], d), ("approach", np.array(approach[1:4]), c + radius * axis),
                  ("entry move", np.array(move[1:3]), (c + radius * axis)[:2]),
                  ("plunge", np.array(plunge[1:4]), c - engrave * axis)]
        for what, got, want in checks:
            if np.max(np.abs(np.atleast_1d(got) - np.atleast_1d(want))) > TOL:
                errors.append(f"{what} {got}, numpy {want}")
        if move[0] != 11 or approach[0] != 12 or contact[0] != 12:
            errors.append("the contour does not begin with a move, the approach point and the contact")
    return errors, f"points {len(pts)}"


def drawing_records(name):
    """The vector section without its layer records and the extents the save computes (types 1 and 5)."""
    data = open(name, "rb").read()
    start, end = struct.unpack_from("<ii", data, 77)
    recs = np.frombuffer(data[start:end], dtype=RECORD, count=(end - start) // 13)
    return recs[(recs["type"] != 128) & (recs["type"] != 1) & (recs["type"] != 5)]


def sides(left_name, right_name):
    left, right = drawing_records(left_name), drawing_records(right_name)
    errors = []
    if len(left) != len(right) or np.any(left["type"] != right["type"]):
        return [f"record types differ ({len(left)} and {len(right)} records)"], ""
    n = 0
    for i, (l, r) in enumerate(zip(left, right)):
        if l["type"] == 131:
            if l["x"] == 0 and l["y"] == 0 and l["z"] == 0:
                continue
            if abs((r["y"] - l["y"]) - np.pi) > TOL or abs(l["y"]) > np.pi / 2 + TOL or l["z"] != r["z"]:
                errors.append(f"record {i}: swivels {l['y']:.6f} and {r['y']:.6f}")
        elif l["type"] in (10, 11, 12):
            n += 1
            if l["x"] != -r["x"] or l["y"] != -r["y"] or l["z"] != r["z"]:
                errors.append(f"record {i}: {tuple(l)[1:]} and {tuple(r)[1:]}")
    return errors, f"points {n}"


def without(path, converted):
    recs = np.fromfile(path, dtype=RECORD)
    got = drawing_records(converted)
    want = recs[(recs["type"] != 131) & (recs["type"] != 1) & (recs["type"] != 5)]
    if len(got) != len(want) or got.tobytes() != want.tobytes():
        return [f"{len(got)} records, {len(want)} without angle records"], ""
    return [], f"records {len(got)}"


def turn(u, v, angle):
    return u * np.cos(angle) - v * np.sin(angle), u * np.sin(angle) + v * np.cos(angle)


def turned(before_name, after_name, a_deg, b_deg):
    a, b = np.radians(a_deg), np.radians(b_deg)
    want, current, first, n = [], (131, 0.0, 0.0, 0.0), True, 0
    for r in np.fromfile(before_name, dtype=RECORD):
        if r["type"] in (1, 5):
            continue
        t, x, y, z = int(r["type"]), float(r["x"]), float(r["y"]), float(r["z"])
        if t in (10, 12):
            x, z = turn(x, z, a)
            y, z = turn(y, z, b)
            if first:
                want += [(131, 0.0, 0.0, 0.0), (11, x, y, 0.0)]
                first = False
            want += [current, (t, x, y, z)]
            n += 1
        elif t in (11, 27):
            first = True
        elif t == 131:
            current = (131, x + b, y + a, z)
        else:
            want.append((t, x, y, z))
    got = [tuple(r) for r in np.fromfile(after_name, dtype=RECORD).tolist() if r[0] not in (1, 5)]
    if len(got) != len(want):
        return [f"{len(got)} records, {len(want)} expected"], ""
    errors = []
    for i, (g, w) in enumerate(zip(got, want)):
        if g[0] != w[0] or max(abs(g[k] - w[k]) for k in (1, 2, 3)) > TOL:
            errors.append(f"record {i}: {g}, numpy {w}")
    return errors, f"points {n}"


def main():
    cmd = sys.argv[1]
    if cmd == "write":
        write(sys.argv[2])
        return 0
    if cmd == "tilted":
        errors, summary = tilted(sys.argv[2], sys.argv[3], *(float(v) for v in sys.argv[4:8]))
    elif cmd == "turned":
        errors, summary = turned(sys.argv[2], sys.argv[3], float(sys.argv[4]), float(sys.argv[5]))
    elif cmd == "sides":
        errors, summary = sides(sys.argv[2], sys.argv[3])
    else:
        errors, summary = without(sys.argv[2], sys.argv[3])
    if errors:
        print("\n".join(errors[:20]))
        return 1
    print(summary)
    return 0


if __name__ == "__main__":
    sys.exit(main())
