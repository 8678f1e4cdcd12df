#!/usr/bin/python3
"""Relief fixtures and the volume and area of a relief, with numpy.

  check_volume.py block OUT
      writes a 30 x 20 cell relief, 1 mm cells, Z unit 0.01: a flat base
      at 0 and on it a block of 20 x 10 cells 5 mm high (value 500).
  check_volume.py time IN ROUNDS
      prints the best wall time in ms of reading IN and both sums (the bench
      compares with it).
  check_volume.py measure IN
      prints the volume and the area of IN: the volume sums (cell - low)
      over the cells with a height; the area sums every quad of four
      neighbouring cells by its raised corners (above low, with a height):
      four add (L1 L2 + L3 L4) / 2, three the half product of the two
      edges meeting opposite the low corner.
"""
import struct
import time
import sys

import numpy as np

NO_HEIGHT = -32767


def header(rows, cols, low, high, sx, sy, u):
    h = bytearray(128)
    struct.pack_into("<BBHHhhffffffff", h, 0, 2, 0, rows, cols, low, high, sx, sy, u, 0.0, 0.0, 0.0,
                     low * u, high * u)
    return bytes(h)


def block(out):
    a = np.zeros((20, 30), "<i2")
    a[5:15, 5:25] = 500
    with open(out, "wb") as f:
        f.write(header(20, 30, 0, 500, 1.0, 1.0, 0.01))
        f.write(a.tobytes())
    return 0


def measure(name, show=True):
    raw = open(name, "rb").read()
    rows, cols, low = struct.unpack_from("<HHh", raw, 2)
    sx, sy, u = struct.unpack_from("<fff", raw, 10)
    sx, sy, u = float(np.float32(sx)), float(np.float32(sy)), float(np.float32(u))
    a = np.frombuffer(raw, "<i2", rows * cols, 128).reshape(rows, cols).astype(np.int64)
    has = a != NO_HEIGHT
    volume = float(np.sum((a - low)[has])) * sx * sy * u
    up = has & (a > low)
    A, B, C, D = a[:-1, :-1], a[:-1, 1:], a[1:, :-1], a[1:, 1:]
    ra, rb, rc, rd = up[:-1, :-1], up[:-1, 1:], up[1:, :-1], up[1:, 1:]
    l1 = np.hypot((B - A) * u, sx)
    l2 = np.hypot((A - C) * u, sy)
    l3 = np.hypot((D - C) * u, sx)
    l4 = np.hypot((D - B) * u, sy)
    n = ra.astype(int) + rb + rc + rd
    area = np.where(n == 4, (l1 * l2 + l3 * l4) / 2, 0.0)
    three = n == 3
    area += np.where(three & ~ra, l3 * l4 / 2, 0.0)
    area += np.where(three & ~rd, l1 * l2 / 2, 0.0)
    area += np.where(three & ~rc, l1 * l4 / 2, 0.0)
    area += np.where(three & ~rb, l3 * l2 / 2, 0.0)
    if show:
        print(f"{volume:.6f} {float(np.sum(area)):.6f}")
    return 0


def timed(name, rounds):
    """The best wall time in ms of reading the relief and both sums."""
    best = None
    for _ in range(rounds):
        start = time.perf_counter()
        measure(name, False)
        spent = (time.perf_counter() - start) * 1e3
        best = spent if best is None else min(best, spent)
    print(f"{best:.3f}")
    return 0


if __name__ == "__main__":
    if sys.argv[1] == "block":
        sys.exit(block(sys.argv[2]))
    if sys.argv[1] == "time":
        sys.exit(timed(sys.argv[2], int(sys.argv[3])))
    sys.exit(measure(sys.argv[2]))
