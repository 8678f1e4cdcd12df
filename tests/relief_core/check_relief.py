#!/usr/bin/python3
"""Reads relief files back with numpy and compares them with the arrays the
tests built, and recomputes the merge of a work buffer into a relief.

  check_relief.py relief FILE i2|f4 ROWS COLS VALUES
      FILE is an ordinary relief file (top row first); VALUES (comma
      separated) are the grid in grid order (row 0 at origin Y).
  check_relief.py copy FILE i2|f4 ROWS COLS VALUES
      FILE is a safety copy: rows in grid order.
  check_relief.py merge FILE i2|f4 MODE ZUNIT HIGHEST ROWS COLS SOURCE TARGET
      FILE is the relief after the merge; SOURCE the work buffer in grid
      order, TARGET the relief's cells before, in file order. Checks the cells
      and the header's lowest and highest value.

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
    print("unknown check", kind)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
