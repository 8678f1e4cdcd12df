#!/usr/bin/env python3
"""Reliefs made from pictures, and pictures made from reliefs, checked with
numpy against netpbm's own readers.

  check_pictures.py import RELIEF PICTURE x100|grey ZUNIT
      the relief's cells are 30 R + 59 G + 11 B (x100) or the grey
      (30 R + 59 G + 11 B) / 100 of each pixel, the picture's top row first,
      and its Z unit is ZUNIT
  check_pictures.py pcx RELIEF PCX
      pcxtoppm reads the PCX as ((cell - low) x 255) div (high - low) (0
      below low, 0 for a flat relief), one more column of 0 at the right
  check_pictures.py combine AFTER BEFORE OTHER MODE
      AFTER is BEFORE combined with OTHER in mm (mode 0 difference, 1 sum,
      2 twice less), rounded to BEFORE's unit and origin, limited to
      -32766..32767; cells without height in either keep BEFORE's value

Exit 0 when all holds, 1 with a line per failure.
"""
import subprocess
import sys

import numpy as np


def read_relief(path):
    b = open(path, "rb").read()
    rows, cols = (int(v) for v in np.frombuffer(b, "<u2", 2, 2))
    low, high = (int(v) for v in np.frombuffer(b, "<i2", 2, 6))
    zunit = float(np.frombuffer(b, "<f4", 1, 18)[0])
    cells = np.frombuffer(b, "<i2", rows * cols, 128).reshape(rows, cols)
    return rows, cols, low, high, zunit, cells


def read_pnm(command):
    data = subprocess.run(command, capture_output=True, check=True).stdout
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        start = at
        while not data[at:at + 1].isspace():
            at += 1
        fields.append(data[start:at])
    at += 1
    magic, width, height, maxval = fields[0], int(fields[1]), int(fields[2]), int(fields[3])
    assert maxval == 255, maxval
    planes = 3 if magic == b"P6" else 1
    pixels = np.frombuffer(data, np.uint8, width * height * planes, at).reshape(height, width, planes)
    if planes == 1:
        pixels = np.repeat(pixels, 3, axis=2)
    return pixels.astype(np.int64)


def decoder(picture):
    lower = picture.lower()
    if lower.endswith(".bmp"):
        return ["bmptopnm", picture]
    if lower.endswith(".gif"):
        return ["giftopnm", picture]
    if lower.endswith(".pcx"):
        return ["pcxtoppm", picture]
    return ["djpeg", "-pnm", picture]


def check_import(relief, picture, mode, zunit):
    rows, cols, low, high, unit, cells = read_relief(relief)
    rgb = read_pnm(decoder(picture))
    grey = 30 * rgb[:, :, 0] + 59 * rgb[:, :, 1] + 11 * rgb[:, :, 2]
    if mode == "grey":
        grey = grey // 100
    fails = []
    if (rows, cols) != grey.shape:
        return ["size %dx%d, picture %dx%d" % (rows, cols, grey.shape[0], grey.shape[1])]
    if not np.array_equal(cells, grey):
        fails.append("cells differ at %s" % (np.argwhere(cells != grey)[:3].tolist()))
    if abs(unit - float(zunit)) > 1e-9:
        fails.append("Z unit %r, expected %s" % (unit, zunit))
    if (low, high) != (int(grey.min()), int(grey.max())):
        fails.append("range %d..%d, expected %d..%d" % (low, high, grey.min(), grey.max()))
    return fails


def check_pcx(relief, pcx):
    rows, cols, low, high, _, cells = read_relief(relief)
    rgb = read_pnm(["pcxtoppm", pcx])
    c = cells.astype(np.int64)
    expected = np.zeros((rows, cols + 1), np.int64)
    if high > low:
        expected[:, :cols] = np.clip(((c - low) * 255) // (high - low), 0, 255)
        # Integer division of a negative numerator truncates towards zero.
        negative = c < low
        expected[:, :cols][negative] = 0
    fails = []
    if rgb.shape[:2] != expected.shape:
        return ["pcxtoppm size %s, expected %s" % (rgb.shape[:2], expected.shape)]
    for plane in range(3):
        if not np.array_equal(rgb[:, :, plane], expected):
            fails.append("plane %d differs at %s" % (plane, np.argwhere(rgb[:, :, plane] != expected)[:3].tolist()))
    return fails


def read_relief_full(path):
    b = open(path, "rb").read()
    zunit, origin_z = (float(v) for v in (np.frombuffer(b, "<f4", 1, 18)[0], np.frombuffer(b, "<f4", 1, 30)[0]))
    return read_relief(path)[5].astype(np.int64), np.float32(zunit), np.float32(origin_z)


def check_combine(after, before, other, mode):
    a, _, _ = read_relief_full(after)
    c, unit, origin = read_relief_full(before)
    o, ounit, oorigin = read_relief_full(other)
    h = (origin + unit * c.astype(np.float32)).astype(np.float32)
    low = (oorigin + ounit * o.astype(np.float32)).astype(np.float32)
    m = {"0": h - low, "1": h + low, "2": np.float32(2) * h - low}[mode].astype(np.float32)
    expected = np.clip(np.rint((m.astype(np.float64) - origin) / unit), -32766, 32767).astype(np.int64)
    keep = (c == -32767) | (o == -32767)
    expected[keep] = c[keep]
    if not np.array_equal(a, expected):
        where = np.argwhere(a != expected)[:3].tolist()
        return ["cells differ at %s: %s vs %s" % (where, [a[tuple(w)] for w in where], [expected[tuple(w)] for w in where])]
    return []


def main(argv):
    if len(argv) >= 5 and argv[0] == "import":
        fails = check_import(*argv[1:5])
    elif len(argv) >= 5 and argv[0] == "combine":
        fails = check_combine(*argv[1:5])
    elif len(argv) >= 3 and argv[0] == "pcx":
        fails = check_pcx(argv[1], argv[2])
    else:
        print(__doc__)
        return 2
    for f in fails:
        print(f)
    return 1 if fails else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
