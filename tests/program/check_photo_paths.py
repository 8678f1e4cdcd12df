#!/usr/bin/env python3
"""Checks a photo milling path file against the relief it was cut from.

    check_photo_paths.py RELIEF PATHS

RELIEF is a 16-bit relief file (128-byte header, rows top first), PATHS the
path file ("WLayer0.TMP": 13-byte records). The header's record 2 gives
u x k in z, record 8 the cell size S as text, record 5 the tip width; with
Q = 4 (the popup's least) u = S / 2. Every 3D point (type 12) must lie on a
cell centre inside the picture and cut the depth its cell's mean grey asks:
u k (1 - mean / (highest - lowest)), the cell being the columns i with
j S < i sx <= (j + 1) S (the first cell from column 0) and the strip's rows
likewise, counted from the top row. Prints one line per failure; exit code
0 when all hold, 1 otherwise, 2 for a wrong command line.
"""
import struct
import sys

import numpy as np


def main(argv):
    if len(argv) != 3:
        print(__doc__)
        return 2
    relief = open(argv[1], 'rb').read()
    rows, cols, lowest, highest = struct.unpack_from('<HHhh', relief, 2)
    sx, sy = struct.unpack_from('<ff', relief, 10)
    cells = np.frombuffer(relief, dtype='<i2', count=rows * cols, offset=128).reshape(rows, cols).astype(float)
    raw = open(argv[2], 'rb').read()
    rec = np.frombuffer(raw, dtype=np.dtype([('t', 'u1'), ('x', '<f4'), ('y', '<f4'), ('z', '<f4')]))
    failures = []
    if len(rec) < 13 or list(rec['t'][:12]) != [1, 5, 6, 7, 150, 151, 152, 153, 154, 155, 156, 157]:
        print('no photo path header')
        return 1
    uk = float(rec['z'][1])
    text = raw[8 * 13 - 12:8 * 13]
    s = float(text[1:1 + text[0]].decode())
    u = s / 2
    width, height = cols * sx, rows * sy
    col_pos = np.arange(cols) * sx
    row_pos = np.arange(rows) * sy
    points = rec[12:][rec['t'][12:] == 12]
    if len(points) == 0:
        failures.append('no 3D point')
    for p in points:
        x, y, z = float(p['x']), float(p['y']), float(p['z'])
        j = round((x - u) / s)
        m = round((height - y + u) / s) - 1
        if abs(j * s + u - x) > 1e-3 or abs(height - ((m + 1) * s - u) - y) > 1e-3:
            failures.append(f'({x}, {y}) is no cell centre')
            continue
        if not (0 <= x <= width and 0 <= y <= height):
            failures.append(f'({x}, {y}) outside the picture {width} x {height}')
        in_cols = (col_pos <= (j + 1) * s + 1e-9) & ((col_pos > j * s + 1e-9) | (j == 0))
        in_rows = (row_pos <= (m + 1) * s + 1e-9) & ((row_pos > m * s + 1e-9) | (m == 0))
        mean = cells[np.ix_(in_rows, in_cols)].mean()
        expected = uk * (1 - mean / (highest - lowest))
        if abs(expected - z) > 1e-3:
            failures.append(f'({x}, {y}): depth {z}, the cell asks {expected}')
    for f in failures[:20]:
        print(f)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
