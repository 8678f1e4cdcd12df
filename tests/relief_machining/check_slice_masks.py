#!/usr/bin/python3
"""The slice rasters of a 16-bit relief against numpy's thresholds, one
case a line, independent of the program's code.

  check_slice_masks.py RELIEF RASTERS CASES [RELIEF RASTERS CASES ...]

RELIEF is the relief file (128-byte header, rows top first). RASTERS holds,
per case, int32 width, int32 height, int64 set pixels and the raster's
bytes. CASES is "depth:absolute,depth:absolute,..." (absolute 0 or 1). The
level in cells: absolute round((-depth - origin Z) / Z unit), else highest
- round(depth / Z unit), held within the header's cell range; a pixel (c +
1, r + 1) is set when cell c of row r is at or above it, one blank pixel of
margin all round, rows of ceil((cells + 2) / 8) bytes, the first pixel the
highest bit.

Exit 0 when every case holds, 1 with the reasons on stdout.
"""
import struct
import sys

import numpy as np


def pascal_round(x):
    return np.sign(x) * np.floor(np.abs(x) + 0.5)


def check(relief, rasters, cases):
    data = open(relief, "rb").read()
    _, _, rows, cols, lowest, highest, _, _, unit, _, _, origin_z = struct.unpack_from("<BBHHhhffffff", data, 0)
    cells = np.frombuffer(data, dtype="<i2", offset=128, count=rows * cols).reshape(rows, cols)
    raw = open(rasters, "rb").read()
    at = 0
    faults = []
    for case in cases.split(","):
        depth, absolute = case.split(":")
        depth = float(depth)
        if absolute == "1":
            level = pascal_round((-depth - origin_z) / unit)
        else:
            level = highest - pascal_round(depth / unit)
        level = min(max(level, lowest), max(lowest, highest))
        width, height, count = struct.unpack_from("<iiq", raw, at)
        at += 16
        row_bytes = (cols + 2 + 7) // 8
        if width != row_bytes * 8 or height != rows + 2:
            return faults + ["%d cells %s: raster %d x %d" % (cols, case, width, height)]
        got = np.frombuffer(raw, dtype=np.uint8, offset=at, count=row_bytes * height).reshape(height, row_bytes)
        at += row_bytes * height
        mask = np.zeros((height, width), dtype=bool)
        mask[1:rows + 1, 1:cols + 1] = cells >= level
        want = np.packbits(mask, axis=1, bitorder="big")
        if not np.array_equal(got, want):
            bad = np.argwhere(np.unpackbits(got, axis=1, bitorder="big") != mask)
            faults.append("%d cells %s: %d pixels differ, first at %s" % (cols, case, len(bad), bad[0].tolist()))
        if count != int(mask.sum()):
            faults.append("%d cells %s: %d set pixels counted, %d set" % (cols, case, count, int(mask.sum())))
    return faults


def main():
    faults = []
    args = sys.argv[1:]
    for k in range(0, len(args) - 2, 3):
        faults += check(args[k], args[k + 1], args[k + 2])
    for f in faults:
        print(f)
    return 1 if faults or len(args) < 3 else 0


if __name__ == "__main__":
    sys.exit(main())
