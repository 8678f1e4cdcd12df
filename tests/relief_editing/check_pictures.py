#!/usr/bin/env python3
"""Reliefs made from pictures, and pictures made from reliefs, checked with
numpy against netpbm's own readers.

  check_pictures.py import RELIEF PICTURE x100|grey ZUNIT [STEPX STEPY]
      the relief's cells are 30 R + 59 G + 11 B (x100) or the grey
      (30 R + 59 G + 11 B) / 100 of each pixel, the picture's top row first,
      its Z unit is ZUNIT and its steps STEPX and STEPY
  check_pictures.py float RELIEF PICTURE x100|grey ZUNIT STEPX STEPY
      RELIEF is a float relief (cell format 10) of the picture's size and
      steps whose heights are those cells times ZUNIT in mm, its height
      range 0 .. ZUNIT x the largest cell, the file no longer than its rows
  check_pictures.py bmp RELIEF BMP
      bmptopnm reads the BMP as the PCX's indices in a grey palette (the
      relief colours of a fresh program folder)
  check_pictures.py shift AFTER SOURCE A B
      AFTER's cells are SOURCE's moved A cells right and B rows up, 0 where
      they fall outside, the header unchanged
  check_pictures.py fixtures DIR
      writes the pictures and reliefs of the program session: PIC24.BMP
      (24 bits, 0.254 mm a pixel), PIC8.GIF (pamtogif of a grey ramp),
      PIC.JPG (cjpeg, JFIF density set to 300 dpi), RELIEF.TMR and BACK.TMH
  check_pictures.py pcx RELIEF PCX
      pcxtoppm reads the PCX as ((cell - low) x 255) div (high - low) (0
      below low, 0 for a flat relief), one more column of 0 at the right
  check_pictures.py combine AFTER BEFORE OTHER MODE
      AFTER is BEFORE combined with OTHER in mm (mode 0 difference, 1 sum,
      2 twice less), rounded to BEFORE's unit and origin, limited to
      -32766..32767; cells without height in either keep BEFORE's value

Exit 0 when all holds, 1 with a line per failure.
"""
import os
import subprocess
import sys

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from netpbm_head import head_fields  # noqa: E402


def read_relief(path):
    b = open(path, "rb").read()
    rows, cols = (int(v) for v in np.frombuffer(b, "<u2", 2, 2))
    low, high = (int(v) for v in np.frombuffer(b, "<i2", 2, 6))
    zunit = float(np.frombuffer(b, "<f4", 1, 18)[0])
    cells = np.frombuffer(b, "<i2", rows * cols, 128).reshape(rows, cols)
    return rows, cols, low, high, zunit, cells


def read_pnm(command):
    data = subprocess.run(command, capture_output=True, check=True).stdout
    fields, at = head_fields(data, 4)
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


def read_steps(path):
    return tuple(float(v) for v in np.frombuffer(open(path, "rb").read(), "<f4", 2, 10))


def check_import(relief, picture, mode, zunit, stepx=None, stepy=None):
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
    if stepx is not None:
        sx, sy = read_steps(relief)
        if abs(sx - float(stepx)) > 1e-5 or abs(sy - float(stepy)) > 1e-5:
            fails.append("steps %r %r, expected %s %s" % (sx, sy, stepx, stepy))
    return fails


def check_float_import(relief, picture, mode, zunit, stepx, stepy):
    b = open(relief, "rb").read()
    if len(b) < 128 or b[1] != 10:
        return ["not a float relief (%d bytes)" % len(b)]
    rows, cols = (int(v) for v in np.frombuffer(b, "<u2", 2, 2))
    sx, sy, unit = (float(v) for v in np.frombuffer(b, "<f4", 3, 10))
    lowest, highest = (float(v) for v in np.frombuffer(b, "<f4", 2, 34))
    rgb = read_pnm(decoder(picture))
    grey = 30 * rgb[:, :, 0] + 59 * rgb[:, :, 1] + 11 * rgb[:, :, 2]
    if mode == "grey":
        grey = grey // 100
    if (rows, cols) != grey.shape:
        return ["size %dx%d, picture %dx%d" % (rows, cols, grey.shape[0], grey.shape[1])]
    if len(b) != 128 + rows * cols * 4:
        return ["%d bytes for %d x %d cells" % (len(b), rows, cols)]
    fails = []
    z = np.float32(zunit)
    heights = np.frombuffer(b, "<f4", rows * cols, 128).reshape(rows, cols)
    expected = grey.astype(np.float32) * z
    if not np.array_equal(heights, expected):
        fails.append("heights differ at %s" % np.argwhere(heights != expected)[:3].tolist())
    if abs(unit - float(zunit)) > 1e-9:
        fails.append("Z unit %r, expected %s" % (unit, zunit))
    if lowest != 0 or abs(highest - float(z * np.float32(grey.max()))) > 1e-6:
        fails.append("heights %r .. %r, expected 0 .. %r" % (lowest, highest, float(z * grey.max())))
    if abs(sx - float(stepx)) > 1e-5 or abs(sy - float(stepy)) > 1e-5:
        fails.append("steps %r %r, expected %s %s" % (sx, sy, stepx, stepy))
    return fails


def picture_indices(cells, low, high):
    c = cells.astype(np.int64)
    if high <= low:
        return np.zeros(c.shape, np.int64)
    return np.where(c < low, 0, np.clip(((c - low) * 255) // (high - low), 0, 255))


def check_bmp(relief, bmp):
    _, _, low, high, _, cells = read_relief(relief)
    rgb = read_pnm(["bmptopnm", bmp])
    expected = picture_indices(cells, low, high)
    if rgb.shape[:2] != expected.shape:
        return ["bmptopnm size %s, expected %s" % (rgb.shape[:2], expected.shape)]
    if not all(np.array_equal(rgb[:, :, k], expected) for k in range(3)):
        return ["pixels differ at %s" % np.argwhere(rgb[:, :, 0] != expected)[:3].tolist()]
    return []


def check_shift(after, source, a, b):
    a, b = int(a), int(b)
    rows, cols, _, _, _, src = read_relief(source)
    _, _, _, _, _, got = read_relief(after)
    expected = np.zeros((rows, cols), np.int64)
    for t in range(rows):
        if 0 <= t + b < rows:
            for i in range(cols):
                if 0 <= i - a < cols:
                    expected[t, i] = src[t + b, i - a]
    fails = []
    if open(after, "rb").read(128) != open(source, "rb").read(128):
        fails.append("the header changed")
    if not np.array_equal(got, expected):
        fails.append("cells differ at %s" % np.argwhere(got != expected)[:3].tolist())
    return fails


def write_relief(path, cells, zunit, origin_z):
    rows, cols = cells.shape
    valid = cells[cells != -32767]
    head = bytearray(128)
    head[0] = 2
    head[2:10] = np.array([rows, cols], "<u2").tobytes() + np.array([valid.min(), valid.max()], "<i2").tobytes()
    head[10:46] = np.array([1, 1, zunit, 0, 0, origin_z, valid.min() * zunit, valid.max() * zunit, 0],
                           "<f4").tobytes()
    open(path, "wb").write(bytes(head) + cells.astype("<i2").tobytes())


def make_fixtures(folder):
    import os
    rng = np.random.default_rng(130)
    # A 24-bit BMP of 7 x 5 pixels, 3937 pixels a metre, rows bottom-up.
    rgb = rng.integers(0, 256, (5, 7, 3), dtype=np.uint8)
    row_bytes = (7 * 3 + 3) // 4 * 4
    data = b"".join(rgb[r, :, ::-1].tobytes() + bytes(row_bytes - 21) for r in range(4, -1, -1))
    head = b"BM" + np.array([54 + len(data)], "<u4").tobytes() + bytes(4) + np.array([54, 40, 7, 5], "<u4").tobytes()
    head += np.array([1, 24], "<u2").tobytes() + np.array([0, len(data), 3937, 3937, 0, 0], "<u4").tobytes()
    open(os.path.join(folder, "PIC24.BMP"), "wb").write(head + data)
    # An 8-bit grey GIF of 41 x 20 pixels through pamtogif.
    grey = ((np.arange(41)[None, :] * 5 + np.arange(20)[:, None] * 3) % 256).astype(np.uint8)
    pgm = b"P5\n41 20\n255\n" + grey.tobytes()
    gif = subprocess.run(["pamtogif"], input=pgm, capture_output=True, check=True).stdout
    open(os.path.join(folder, "PIC8.GIF"), "wb").write(gif)
    # A JPEG of 8 x 6 pixels through cjpeg, its JFIF density set to 300 dpi.
    colour = rng.integers(0, 256, (6, 8, 3), dtype=np.uint8)
    ppm = b"P6\n8 6\n255\n" + colour.tobytes()
    jpg = bytearray(subprocess.run(["cjpeg", "-quality", "95"], input=ppm, capture_output=True, check=True).stdout)
    assert jpg[:4] == b"\xff\xd8\xff\xe0" and jpg[6:11] == b"JFIF\x00", "cjpeg writes JFIF first"
    jpg[13] = 1  # dots per inch
    jpg[14:18] = np.array([300, 300], ">u2").tobytes()
    open(os.path.join(folder, "PIC.JPG"), "wb").write(bytes(jpg))
    # Two reliefs of 12 x 9 cells for the pictures out and the difference.
    relief = rng.integers(-400, 900, (9, 12))
    relief[2, 3] = -32767
    write_relief(os.path.join(folder, "RELIEF.TMR"), relief, 0.01, 0.5)
    back = rng.integers(-300, 300, (9, 12))
    write_relief(os.path.join(folder, "BACK.TMH"), back, 0.02, -1.0)
    return []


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
        fails = check_import(*argv[1:7])
    elif len(argv) >= 7 and argv[0] == "float":
        fails = check_float_import(*argv[1:7])
    elif len(argv) >= 3 and argv[0] == "bmp":
        fails = check_bmp(argv[1], argv[2])
    elif len(argv) >= 5 and argv[0] == "shift":
        fails = check_shift(*argv[1:5])
    elif len(argv) >= 2 and argv[0] == "fixtures":
        fails = make_fixtures(argv[1])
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
