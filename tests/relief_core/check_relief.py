#!/usr/bin/python3
"""Reads relief files back with numpy and compares them with the arrays the
tests built, and recomputes the merge of a work buffer into a relief.

  check_relief.py relief FILE i2|f4 ROWS COLS VALUES
      FILE is an ordinary relief file (top row first); VALUES (comma
      separated) are the grid in grid order (row 0 at origin Y).
  check_relief.py copy FILE i2|f4 ROWS COLS VALUES
      FILE is a safety copy: rows in grid order.
  check_relief.py flat FILE ROWS COLS LOW HIGH STEPX STEPY ZUNIT OX OY OZ
      FILE is a new 16-bit relief: its header as given, exactly its rows of
      cells after it, every cell at the lowest value.
  check_relief.py same FILE OTHER
      Two 16-bit reliefs with the same grid (header fields) and cells.
  check_relief.py merge FILE i2|f4 MODE ZUNIT HIGHEST ROWS COLS SOURCE TARGET
      FILE is the relief after the merge; SOURCE the work buffer in grid
      order, TARGET the relief's cells before, in file order. Checks the cells
      and the header's lowest and highest value.

Several checks may follow each other in one run, separated by "--" (the
start of python and numpy costs more than most checks).

Exit 0 when everything matches, 1 with one line per difference.
"""
import sys

import numpy as np

NO16 = -32767
NOF = np.float32(-9999.999)


def values(text, dtype):
    return np.array([float(v) for v in text.split(",")], dtype=np.float64).astype(dtype)


def cells(name, dtype, rows, cols):
    data = np.fromfile(name, dtype="<" + dtype, offset=128)
    if data.size < rows * cols:
        sys.exit(f"{name}: {data.size} cells, {rows * cols} expected")
    return data[: rows * cols].reshape(rows, cols)


def header(name):
    raw = open(name, "rb").read(128)
    return {
        "rows": int(np.frombuffer(raw, "<u2", 1, 2)[0]),
        "cols": int(np.frombuffer(raw, "<u2", 1, 4)[0]),
        "low": int(np.frombuffer(raw, "<i2", 1, 6)[0]),
        "high": int(np.frombuffer(raw, "<i2", 1, 8)[0]),
        "lowh": np.frombuffer(raw, "<f4", 1, 34)[0],
        "highh": np.frombuffer(raw, "<f4", 1, 38)[0],
    }


def merge16(s, t, mode, zunit, high):
    s = s.astype(np.int64)
    t = t.astype(np.int64)
    empty = s <= NO16
    sat = lambda a: np.clip(a, -32766, 32767)
    if mode & 128 or 9 <= mode <= 19:
        return t, s
    if mode >= 20:
        s = np.where(empty, 0, s)
        return np.minimum(s, t), s
    r = {
        0: lambda: s,
        1: lambda: np.maximum(s, t),
        2: lambda: np.minimum(s, t),
        3: lambda: sat(-s),
        4: lambda: sat(t + s),
        5: lambda: sat(t - s),
        6: lambda: sat(high - t),
        7: lambda: sat(np.rint(t.astype(np.float64) * s * np.float64(np.float32(zunit))).astype(np.int64)),
        8: lambda: np.minimum(sat(-s), t),
    }[mode]()
    return np.where(empty, t, r), s


def mergef(s, t, mode, high):
    s = s.astype(np.float32)
    t = t.astype(np.float32)
    empty = ~(s > NOF)
    if mode & 128 or 9 <= mode <= 19:
        return t, s
    if mode >= 20:
        s = np.where(empty, np.float32(0), s)
        return np.minimum(s, t), s
    r = {
        0: lambda: s,
        1: lambda: np.maximum(s, t),
        2: lambda: np.minimum(s, t),
        3: lambda: -s,
        4: lambda: t + s,
        5: lambda: t - s,
        6: lambda: np.float32(high) - t,
        7: lambda: np.clip(t * s, NOF, -NOF),
        8: lambda: np.minimum(-s, t),
    }[mode]()
    return np.where(empty, t, r).astype(np.float32), s


def compare(what, got, want):
    bad = np.argwhere(got != want)
    for r, c in bad:
        print(f"{what} row {r} column {c}: {got[r, c]} != {want[r, c]}")
    return len(bad) == 0


def grid16(name):
    h = header(name)
    return h, cells(name, "i2", h["rows"], h["cols"]).astype(np.int64)


def full_header(name):
    raw = open(name, "rb").read(128)
    f = lambda off: float(np.frombuffer(raw, "<f4", 1, off)[0])
    h = header(name)
    h.update(format=raw[1], stepx=f(10), stepy=f(14), zunit=f(18), ox=f(22), oy=f(26), oz=f(30))
    return h


def evenodd(argv):
    name, rows, cols = argv[2], int(argv[3]), int(argv[4])
    ox, oy, sx, sy = (float(v) for v in argv[5:9])
    inside, value, rings = argv[9] == "1", int(argv[10]), argv[11]
    cx = ox + np.arange(cols, dtype=np.float64)[None, :] * sx
    cy = oy + np.arange(rows, dtype=np.float64)[:, None] * sy
    cx, cy = np.broadcast_arrays(cx, cy)
    odd = np.zeros((rows, cols), dtype=bool)
    for ring in rings.split("|"):
        pts = [tuple(float(v) for v in p.split(",")) for p in ring.split(";")]
        for (x1, y1), (x2, y2) in zip(pts, pts[1:] + pts[:1]):
            if y1 == y2:
                continue
            crosses = (cy >= min(y1, y2)) & (cy < max(y1, y2))
            xs = x1 + (cy - y1) * (x2 - x1) / (y2 - y1)
            odd ^= crosses & (cx < xs)
    want = np.where(odd == inside, value, 0)
    got = cells(name, "i2", rows, cols)
    return 0 if compare(name, got.astype(np.int64), want) else 1


def transform(argv):
    out, src, op = argv[2], argv[3], argv[4]
    hi, a = grid16(src)
    ho, b = grid16(out)
    low, high = hi["low"], hi["high"]
    inv = lambda g: np.where(g == NO16, NO16, (high + low - g) if high - low < 32768 else -g)
    want = {
        "flipx": lambda: np.fliplr(a),
        "flipy": lambda: np.flipud(a),
        "rot+": lambda: np.rot90(a, 1),
        "rot-": lambda: np.rot90(a, -1),
        "invz": lambda: inv(a),
        "invxz": lambda: np.fliplr(inv(a)),
    }[op]()
    if b.shape != want.shape:
        print(f"{out}: shape {b.shape} != {want.shape}")
        return 1
    ok = compare(out, b, want)
    fi, fo = full_header(src), full_header(out)
    steps = (fi["stepy"], fi["stepx"]) if op.startswith("rot") else (fi["stepx"], fi["stepy"])
    if (fo["stepx"], fo["stepy"]) != steps:
        print(f"steps {fo['stepx']}, {fo['stepy']} != {steps}")
        ok = False
    return 0 if ok else 1


def median(argv):
    from scipy.ndimage import median_filter

    out, src = argv[2], argv[3]
    _, m = grid16(src)
    _, got = grid16(out)
    h = median_filter(m, size=(1, 3), mode="nearest")
    w = median_filter(m, size=(3, 1), mode="nearest")
    # A median without height takes no part: the other one (no pit at a tip).
    mean = np.trunc((h.astype(np.int64) + w) / 2).astype(np.int64)
    mean = np.where(h <= NO16, w, np.where(w <= NO16, h, mean))
    want = np.where(h == m, m, np.where(w == m, m, mean))
    want[0, 1:-1], want[-1, 1:-1] = h[0, 1:-1], h[-1, 1:-1]  # first and last row: across only
    want[1:-1, 0], want[1:-1, -1] = w[1:-1, 0], w[1:-1, -1]  # first and last cell: down only
    for r, c in ((0, 0), (0, -1), (-1, 0), (-1, -1)):
        want[r, c] = m[r, c]
    return 0 if compare(out, got, want) else 1


def cut(argv):
    out, src = argv[2], argv[3]
    x0, y0, x1, y1, empty = (int(v) for v in argv[4:9])
    fi, a = full_header(src), grid16(src)[1]
    fo, b = full_header(out), grid16(out)[1]
    part = a[y0:y1, x0:x1]
    ok = b.shape == part.shape
    if not ok:
        print(f"{out}: shape {b.shape} != {part.shape}")
        return 1
    has = part != NO16
    f32 = np.float32
    before = f32(fi["oz"]) + f32(fi["zunit"]) * part.astype(f32)
    after = f32(fo["oz"]) + f32(fo["zunit"]) * b.astype(f32)
    bad = np.argwhere(has & (np.abs(before - after) > 1e-3))
    for r, c in bad:
        print(f"cell {r},{c}: height {after[r, c]} != {before[r, c]}")
    wrong_empty = np.argwhere(~has & (b != empty))
    for r, c in wrong_empty:
        print(f"cell {r},{c}: {b[r, c]} for no height, {empty} expected")
    if has.any() and b[has].min() != 0:
        print(f"lowest cell {b[has].min()}, 0 expected")
        ok = False
    if fo["low"] != empty:
        print(f"header lowest {fo['low']} != {empty}")
        ok = False
    return 0 if ok and len(bad) == 0 and len(wrong_empty) == 0 else 1


GRID_FIELDS = ("rows", "cols", "low", "high", "stepx", "stepy", "zunit", "ox", "oy", "oz")


def flat(argv):
    name = argv[2]
    want = dict(zip(GRID_FIELDS, [int(v) for v in argv[3:7]] + [float(np.float32(v)) for v in argv[7:13]]))
    h = full_header(name)
    ok = True
    for key, value in want.items():
        if h[key] != value:
            print(f"{name}: header {key} {h[key]} != {value}")
            ok = False
    if (open(name, "rb").read(2), h["format"]) != (bytes([2, 0]), 0):
        print(f"{name}: not a 16-bit relief header")
        ok = False
    size = np.fromfile(name, dtype=np.uint8).size
    if size != 128 + 2 * want["rows"] * want["cols"]:
        print(f"{name}: {size} bytes, {want['rows']} rows of {want['cols']} cells expected")
        return 1
    got = cells(name, "i2", want["rows"], want["cols"]).astype(np.int64)
    ok = compare(name, got, np.full(got.shape, want["low"], dtype=np.int64)) and ok
    return 0 if ok else 1


def same(argv):
    a, b = full_header(argv[2]), full_header(argv[3])
    ok = True
    for key in GRID_FIELDS:
        if a[key] != b[key]:
            print(f"header {key}: {a[key]} != {b[key]}")
            ok = False
    sizes = [np.fromfile(name, dtype=np.uint8).size for name in argv[2:4]]
    if sizes[0] != sizes[1]:
        print(f"{sizes[1]} bytes != {sizes[0]}")
        ok = False
    if not ok:
        return 1
    ca = cells(argv[2], "i2", a["rows"], a["cols"])
    cb = cells(argv[3], "i2", b["rows"], b["cols"])
    return 0 if compare(argv[3], cb, ca) else 1


def main(argv):
    kind = argv[1]
    if kind in ("relief", "copy"):
        name, dtype, rows, cols, vals = argv[2], argv[3], int(argv[4]), int(argv[5]), argv[6]
        got = cells(name, dtype, rows, cols)
        if kind == "relief":
            got = np.flipud(got)  # first file row at the highest Y
        want = values(vals, dtype).reshape(rows, cols)
        return 0 if compare(name, got, want) else 1
    if kind == "merge":
        name, dtype = argv[2], argv[3]
        mode, zunit, high = int(argv[4]), float(argv[5]), float(argv[6])
        rows, cols = int(argv[7]), int(argv[8])
        source = values(argv[9], dtype).reshape(rows, cols)
        target = values(argv[10], dtype).reshape(rows, cols)
        source_in_file_order = np.flipud(source)
        if dtype == "i2":
            want, _ = merge16(source_in_file_order, target, mode, zunit, int(high))
        else:
            want, _ = mergef(source_in_file_order, target, mode, high)
        got = cells(name, dtype, rows, cols)
        ok = compare(name, got.astype(want.dtype), want)
        h = header(name)
        if dtype == "i2":
            low, hi = min(32767, int(want.min())), max(-32767, int(want.max()))
            if (h["low"], h["high"]) != (low, hi):
                print(f"header range {h['low']}..{h['high']} != {low}..{hi}")
                ok = False
        else:
            low = min(-NOF, want.min())
            hi = max(NOF, want.max())
            if (h["lowh"], h["highh"]) != (low, hi):
                print(f"header heights {h['lowh']}..{h['highh']} != {low}..{hi}")
                ok = False
        return 0 if ok else 1
    checks = {"evenodd": evenodd, "transform": transform, "median": median, "cut": cut, "flat": flat, "same": same}
    if kind in checks:
        return checks[kind](argv)
    print("unknown check", kind)
    return 2


def main_all(argv):
    """Runs each check of argv (separated by "--"); the worst exit code."""
    status, part = 0, []
    for arg in argv[1:] + ["--"]:
        if arg != "--":
            part.append(arg)
            continue
        if part:
            code = main([argv[0]] + part)
            if code != 0:
                print("in the check:", " ".join(a for a in part if len(a) <= 40))
            status = max(status, code)
        part = []
    return status


if __name__ == "__main__":
    sys.exit(main_all(sys.argv))
