#!/usr/bin/python3
"""Recomputes relief slices with numpy.

  check_slicing.py slice RELIEF RASTER LEVEL [RELIEF RASTER LEVEL ...]
      RASTER must be the packed bits of (cell >= LEVEL) of RELIEF with a
      blank border: a blank first and last row, a blank pixel 0 in every
      row, and blank pixels after the last cell up to whole bytes.

Exit 0 when everything matches, 1 with one line per difference.
"""
import sys

import numpy as np


def relief(name):
    raw = open(name, "rb").read()
    rows, cols = np.frombuffer(raw[2:6], "<u2")
    cells = np.frombuffer(raw[128:128 + 2 * int(rows) * int(cols)], "<i2")
    return cells.reshape(int(rows), int(cols))


def main(args):
    if not args or args[0] != "slice" or (len(args) - 1) % 3 != 0:
        print(__doc__)
        return 2
    bad = []
    for i in range(1, len(args), 3):
        cells = relief(args[i])
        level = int(args[i + 2])
        rows, cols = cells.shape
        width = (cols + 2 + 7) // 8 * 8
        ink = np.zeros((rows + 2, width), dtype=np.uint8)
        ink[1:rows + 1, 1:cols + 1] = cells >= level
        expected = np.packbits(ink, axis=1).tobytes()
        got = open(args[i + 1], "rb").read()
        if got != expected:
            bad.append("%s: %d bytes, expected %d; first difference at %s" % (
                args[i + 1], len(got), len(expected),
                next((k for k in range(min(len(got), len(expected))) if got[k] != expected[k]), "the end")))
    for line in bad:
        print(line)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
