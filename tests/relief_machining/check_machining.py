#!/usr/bin/python3
"""Reads the relief machining files back with numpy and scipy.

  check_machining.py dilate RELIEF OUT KERNEL QX QY
      RELIEF and OUT are 16-bit relief files of one size; KERNEL holds the
      kernel quadrant as little-endian int32, QY + 1 rows of QX + 1 entries,
      2147483647 outside the tool. The interior of OUT (cells at least QX
      columns and QY rows from the edge) must equal scipy's grey_dilation of
      RELIEF with the structure -K on the footprint of the tool.
  check_machining.py open RELIEF MILLED KERNEL QX QY
      The tool run over its whole tip surface: the interior of MILLED (cells
      at least 2 QX columns and 2 QY rows from the edge) must equal the
      inverted scipy grey_opening of the inverted RELIEF by the tool.
  check_machining.py dump FILE
      Prints the 13-byte vector records of FILE, one "type x y z" line each
      (four decimals).

Exit 0 when everything matches, 1 with one line per difference.
"""
import sys

import numpy as np

RECORD = np.dtype([("t", "u1"), ("x", "<f4"), ("y", "<f4"), ("z", "<f4")])


def relief16(name):
    raw = open(name, "rb").read()
    rows = int(np.frombuffer(raw, "<u2", 1, 2)[0])
    cols = int(np.frombuffer(raw, "<u2", 1, 4)[0])
    return np.frombuffer(raw, "<i2", rows * cols, 128).reshape(rows, cols)


def dilate(relief, out, kernel, qx, qy):
    from scipy import ndimage

    s = relief16(relief).astype(np.int64)
    got = relief16(out).astype(np.int64)
    quad = np.fromfile(kernel, "<i4").reshape(qy + 1, qx + 1).astype(np.int64)
    full = np.block([[quad[::-1, ::-1], quad[::-1, 1:]], [quad[1:, ::-1], quad[1:, 1:]]])
    footprint = full != 2147483647
    structure = np.where(footprint, -full, 0)
    want = ndimage.grey_dilation(s, footprint=footprint, structure=structure, mode="nearest")
    inner = (slice(qy, s.shape[0] - qy), slice(qx, s.shape[1] - qx))
    bad = np.argwhere(got[inner] != want[inner])
    for r, c in bad[:20]:
        print(f"row {r + qy} column {c + qx}: {got[inner][r, c]} != {want[inner][r, c]}")
    if got[inner].size == 0:
        print("no interior")
        return 1
    return 0 if len(bad) == 0 else 1


def opened(relief, milled, kernel, qx, qy):
    from scipy import ndimage

    s = relief16(relief).astype(np.int64)
    got = relief16(milled).astype(np.int64)
    quad = np.fromfile(kernel, "<i4").reshape(qy + 1, qx + 1).astype(np.int64)
    full = np.block([[quad[::-1, ::-1], quad[::-1, 1:]], [quad[1:, ::-1], quad[1:, 1:]]])
    footprint = full != 2147483647
    structure = np.where(footprint, -full, 0)
    want = -ndimage.grey_opening(-s, footprint=footprint, structure=structure, mode="nearest")
    inner = (slice(2 * qy, s.shape[0] - 2 * qy), slice(2 * qx, s.shape[1] - 2 * qx))
    if got[inner].size == 0:
        print("no interior")
        return 1
    bad = np.argwhere(got[inner] != want[inner])
    for r, c in bad[:20]:
        print(f"row {r + 2 * qy} column {c + 2 * qx}: {got[inner][r, c]} != {want[inner][r, c]}")
    if np.array_equal(want[inner], s[inner]):
        print("the fixture has nothing the tool cannot reach")
        return 1
    return 0 if len(bad) == 0 else 1


def dump(name):
    for r in np.fromfile(name, RECORD):
        print(f"{r['t']} {r['x']:.4f} {r['y']:.4f} {r['z']:.4f}")
    return 0


def main(argv):
    if argv[1] == "dilate":
        return dilate(argv[2], argv[3], argv[4], int(argv[5]), int(argv[6]))
    if argv[1] == "open":
        return opened(argv[2], argv[3], argv[4], int(argv[5]), int(argv[6]))
    if argv[1] == "dump":
        return dump(argv[2])
    print("unknown check", argv[1])
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
