#!/usr/bin/env python3
"""Writes the seeds of the relief import core target into
fuzz/corpus/relief_import_cores: point list texts (prefixes, NEWROW, M
lines, a bad line; MES, IBL, MF and Gauss-Krueger files), a triangle file of two overlapping triangles, a vector
path with a depth record, and 8-bit BMPs (one 10 pixels wide)."""
import os
import struct
import sys

from seed_files import corpus_folder, write_seeds

OUT = corpus_folder("relief_import_cores")


def vec(t, x, y, z):
    return struct.pack("<Bfff", t, x, y, z)


def bmp8(width, rows):
    row_bytes = (width + 3) // 4 * 4
    data = b"".join(bytes(r) + bytes(row_bytes - width) for r in reversed(rows))
    head = b"BM" + struct.pack("<IHHI", 1078 + len(data), 0, 0, 1078)
    head += struct.pack("<IiiHHIIiiII", 40, width, len(rows), 1, 8, 0, len(data), 2000, 2000, 256, 0)
    return head + bytes(1024) + data


def main():
    os.makedirs(OUT, exist_ok=True)
    seeds = {
        "points_prefixed.txt": b"X10 Y20 Z-1.5\r\nX11 Y20 Z-1\r\nNEWROW\r\nX12 Y21 Z0.5\r\n",
        "points_rows.txt": b"0 0 1\n1 0 2\n2 0 3\n0 1 4\n1 1 5\nM01\n0 2 6\n",
        "points_bad.txt": b"1 1 1\n2 2 2\nabc\n3 3 3\n",
        "triangles.tri": b"".join([vec(10, 0.5, 0.5, 1), vec(10, 3.5, 0.7, 2), vec(10, 1.5, 3.6, 1.5),
                                   vec(10, 1, 0.2, 2.5), vec(10, 3.8, 3.2, 0.5), vec(10, 0.3, 3, 1)]),
        "path.vec": b"".join([vec(11, 0.2, 0.2, 0), vec(10, 3.8, 0.2, 0), vec(156, 0, 0.5, 0), vec(10, 3.8, 3.8, 0),
                              vec(27, 1, 2, -1), vec(12, 2, 2, 0.3)]),
        "grey_ten.bmp": bmp8(10, [list(range(10)), list(range(90, -10, -10))]),
        "grey_one.bmp": bmp8(1, [[77]]),
        "points.mes": b"2 2 0 1000 0 1000 1000 1000 10000\r\nX0 Y0 Z500\r\nX1000\r\nX5000 Y0 Z-7\r\n",
        "points.ibl": b"1 2 0.5\n3 2 0.5\nnext\n5 2 1\n",
        "points.mf": b"d 0 0 1\nm 1 1 1\nd 2 1 2\nm 3 3 0\n",
        "gauss.txt": b"3500000.12 5600000.00 100.5\n3500000.35 5600000.00 101.0\n3500000.12 5600000.50 100.0\n",
    }
    write_seeds(OUT, seeds)
    return 0


if __name__ == "__main__":
    sys.exit(main())
