#!/usr/bin/python3
"""Recomputes relief extracts with numpy.

  check_extract.py slice IN OUT C0 R0 C1 R1
      OUT must hold IN's cells of columns C0..C1 and file rows R0..R1
      (numpy's slice) less their lowest value, IN's X and Y origin, the Z
      origin raised by that lowest value times the Z unit.
  check_extract.py ellipse IN OUT STORE CX CY AX AY C0 R0 C1 R1
      STORE holds the ellipse's polygon (13-byte records), every corner on
      the ellipse of centre (CX, CY) and half axes AX, AY. OUT must be IN
      cut to that polygon and cropped to columns C0..C1 and file rows
      R0..R1: a row keeps the columns from the rounded left crossing to the
      rounded right crossing of its scan line (the row's centre plus a fifth
      of a step) with the polygon, less the part's lowest kept value; every
      other cell is -1. The origins as for slice. A crossing within 0.01 of a
      cell boundary, or a scan line through a corner, fails as an ambiguous
      fixture.

Exit 0 when everything matches, 1 with one line per difference.
"""
import sys

import numpy as np


def relief(name):
    raw = open(name, "rb").read()
    rows, cols = int(np.frombuffer(raw, "<u2", 1, 2)[0]), int(np.frombuffer(raw, "<u2", 1, 4)[0])
    head = {k: float(np.frombuffer(raw, "<f4", 1, at)[0])
            for k, at in (("sx", 10), ("sy", 14), ("zu", 18), ("ox", 22), ("oy", 26), ("oz", 30))}
    cells = np.frombuffer(raw, "<i2", rows * cols, 128).reshape(rows, cols).astype(np.int64)
    return head, cells


def check_slice(src, out, c0, r0, c1, r1):
    hin, a = relief(src)
    hout, b = relief(out)
    part = a[r0:r1 + 1, c0:c1 + 1]
    low = part.min()
    problems = []
    if b.shape != part.shape:
        return [f"shape {b.shape} != {part.shape}"]
    for r, c in np.argwhere(b != part - low)[:20]:
        problems.append(f"row {r} column {c}: {b[r, c]} != {part[r, c] - low}")
    for k in ("ox", "oy", "sx", "sy", "zu"):
        if np.float32(hout[k]) != np.float32(hin[k]):
            problems.append(f"{k} {hout[k]} != {hin[k]}")
    if abs(hout["oz"] - (hin["oz"] + low * hin["zu"])) > 1e-4:
        problems.append(f"oz {hout['oz']} != {hin['oz'] + low * hin['zu']}")
    return problems


def polygon(store):
    raw = open(store, "rb").read()
    rec = np.dtype([("t", "u1"), ("x", "<f4"), ("y", "<f4"), ("z", "<f4")])
    p = np.frombuffer(raw, rec, len(raw) // 13)
    return p["x"].astype(np.float64), p["y"].astype(np.float64)


def ellipse_mask(h, shape, px, py):
    rows, cols = shape
    keep = np.zeros(shape, bool)
    problems = []
    for r in range(rows):
        y = np.float32(h["oy"] + (rows - 1 - r + 0.2) * h["sy"])
        if np.any(np.abs(py - y) < 1e-4):
            problems.append(f"file row {r}: the scan line meets a corner")
        ya, yb, xa, xb = py[:-1], py[1:], px[:-1], px[1:]
        cross = (np.minimum(ya, yb) < y) & (y < np.maximum(ya, yb))
        xs = np.sort(xa[cross] + (y - ya[cross]) * (xb[cross] - xa[cross]) / (yb[cross] - ya[cross]))[::-1]
        for right, left in zip(xs[0::2], xs[1::2]):
            ends = [(left - h["ox"]) / h["sx"], (right - h["ox"]) / h["sx"]]
            if any(abs(e - np.floor(e) - 0.5) < 0.01 for e in ends):
                problems.append(f"file row {r}: ambiguous crossing {ends}")
            lo = max(int(np.floor(ends[0] + 0.5)), 0)
            hi = min(int(np.floor(ends[1] + 0.5)), cols - 1)
            keep[r, lo:hi + 1] = True
    return keep, problems


def check_ellipse(src, out, store, cx, cy, ax, ay, c0, r0, c1, r1):
    hin, a = relief(src)
    hout, b = relief(out)
    px, py = polygon(store)
    problems = []
    if len(px) < 8 or px[0] != px[-1] or py[0] != py[-1]:
        problems.append(f"the polygon of {len(px)} corners is not closed")
    off = np.abs(((px - cx) / ax) ** 2 + ((py - cy) / ay) ** 2 - 1).max()
    if off > 1e-4:
        problems.append(f"a corner lies {off} off the ellipse")
    keep, more = ellipse_mask(hin, a.shape, px, py)
    problems += more
    keep, part = keep[r0:r1 + 1, c0:c1 + 1], a[r0:r1 + 1, c0:c1 + 1]
    if b.shape != part.shape:
        return problems + [f"shape {b.shape} != {part.shape}"]
    low = part[keep].min()
    want = np.where(keep, part - low, -1)
    for r, c in np.argwhere(b != want)[:20]:
        problems.append(f"row {r} column {c}: {b[r, c]} != {want[r, c]}")
    for k in ("ox", "oy", "sx", "sy", "zu"):
        if np.float32(hout[k]) != np.float32(hin[k]):
            problems.append(f"{k} {hout[k]} != {hin[k]}")
    if abs(hout["oz"] - (hin["oz"] + low * hin["zu"])) > 1e-4:
        problems.append(f"oz {hout['oz']} != {hin['oz'] + low * hin['zu']}")
    return problems


if __name__ == "__main__":
    mode, src, out = sys.argv[1], sys.argv[2], sys.argv[3]
    if mode == "ellipse":
        nums = [float(v) for v in sys.argv[5:]]
        problems = check_ellipse(src, out, sys.argv[4], *nums[:4], *map(int, nums[4:8]))
    else:
        problems = check_slice(src, out, *map(int, [float(v) for v in sys.argv[4:8]]))
    for p in problems:
        print(p)
    sys.exit(1 if problems else 0)
