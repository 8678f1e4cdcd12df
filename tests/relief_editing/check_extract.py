#!/usr/bin/python3
"""Recomputes relief extracts with numpy.

  check_extract.py slice IN OUT C0 R0 C1 R1
      OUT must hold IN's cells of columns C0..C1 and file rows R0..R1
      (numpy's slice) less their lowest value, IN's X and Y origin, the Z
      origin raised by that lowest value times the Z unit.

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


if __name__ == "__main__":
    mode, src, out = sys.argv[1], sys.argv[2], sys.argv[3]
    nums = [float(v) for v in sys.argv[4:8]]
    problems = check_slice(src, out, *map(int, nums))
    for p in problems:
        print(p)
    sys.exit(1 if problems else 0)
