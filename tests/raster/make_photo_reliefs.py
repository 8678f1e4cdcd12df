#!/usr/bin/env python3
"""Writes the small grey reliefs of the photo path tests with numpy.

    make_photo_reliefs.py FOLDER NAME...

Each NAME is one relief of the table below, written as FOLDER/NAME.TMR: a
128-byte relief header (kind 2, 16-bit cells, X step 1 mm unless the table
gives one, Y step 1 mm, Z unit
0.01 mm) and the rows, top row first, little-endian int16 cells.
Exit code 0, or 2 for an unknown name.
"""
import struct
import sys

import numpy as np


def header(rows, cols, lowest, highest, step=1.0):
    h = struct.pack('<BBHHhhffffffff', 2, 0, rows, cols, lowest, highest, step, 1.0, 0.01, 0.0, 0.0, 0.0,
                    lowest * 0.01, highest * 0.01)
    return h + bytes(128 - len(h))


def black(rows, cols):
    return np.zeros((rows, cols), dtype='<i2')


def gap():
    # Black with the second cell of every strip white (columns 3 and 4).
    a = black(9, 9)
    a[:, 3:5] = 255
    return a


def white_strip():
    # The second strip (rows 3 and 4) white, the others black.
    a = black(9, 9)
    a[3:5, :] = 255
    return a


def blocks():
    # A grey level per cell: the cells of the 9 x 9 picture at cell size 2
    # are columns 0-2, 3-4, 5-6 (7-8 never closed) and rows 0-2, 3-4, 5-6,
    # 7-8; cell (strip m, cell j) is 30 m + 60 j + 10.
    a = black(9, 9)
    col_edges = [(0, 3), (3, 5), (5, 7), (7, 9)]
    for m, (r0, r1) in enumerate([(0, 3), (3, 5), (5, 7), (7, 9)]):
        for j, (c0, c1) in enumerate(col_edges):
            a[r0:r1, c0:c1] = 30 * m + 60 * j + 10
    return a


# name: (cells, lowest, highest[, X step])
TABLE = {
    'WHITE': (lambda: np.full((9, 9), 255, dtype='<i2'), 0, 255),
    'BLACK': (lambda: black(9, 9), 0, 255),
    'GAP': (gap, 0, 255),
    'STRIPE': (white_strip, 0, 255),
    'BLOCKS': (blocks, 0, 255),
    'NARROW': (lambda: black(9, 5), 0, 255),
    'FLAT': (lambda: np.full((9, 9), 100, dtype='<i2'), 100, 100),
    'HALF': (lambda: np.full((15, 15), 127, dtype='<i2'), 0, 254),
    'STREAM': (lambda: black(8, 9), 0, 255),
    'WSTREAM': (lambda: np.full((8, 9), 255, dtype='<i2'), 0, 255),
    'BIG': (lambda: black(80, 200), 0, 255),
    'WIDE': (lambda: black(9, 5), 0, 255, 3.0),
}


def main(argv):
    if len(argv) < 3:
        print(__doc__)
        return 2
    folder = argv[1]
    for name in argv[2:]:
        if name not in TABLE:
            print('unknown relief', name)
            return 2
        make, lowest, highest, *step = TABLE[name]
        cells = make()
        with open(f'{folder}/{name}.TMR', 'wb') as f:
            f.write(header(cells.shape[0], cells.shape[1], lowest, highest, *step))
            f.write(cells.astype('<i2').tobytes())
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
