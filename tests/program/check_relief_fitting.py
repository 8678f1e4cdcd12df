#!/usr/bin/python3
"""The fixture of the relief fitting runs, written with numpy.

  check_relief_fitting.py fixture OUT
      a 101 x 51 relief of 1 mm cells (X 0..100, Y 0..50), Z unit 0.01: a
      flat base at 0 and a block of 20 x 10 cells 5 mm high (value 500) on
      columns 40..59 and rows 20..29.
"""
import struct
import sys

import numpy as np


def fixture(out):
    a = np.zeros((51, 101), "<i2")
    a[20:30, 40:60] = 500
    h = bytearray(128)
    struct.pack_into("<BBHHhhffffffff", h, 0, 2, 0, 51, 101, 0, 500, 1.0, 1.0, 0.01, 0.0, 0.0, 0.0, 0.0, 5.0)
    with open(out, "wb") as f:
        f.write(bytes(h))
        f.write(a.tobytes())
    return 0


if __name__ == "__main__":
    sys.exit(fixture(sys.argv[2]))
