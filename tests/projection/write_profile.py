#!/usr/bin/env python3
"""Writes a profile curve as 13-byte vector records with numpy.

Usage: write_profile.py FILE "x:y,x:y,..."
The first point is a contour start (type 11), the others line points (10).
"""
import sys

import numpy as np

RECORD = np.dtype([("type", "u1"), ("x", "<f4"), ("y", "<f4"), ("z", "<f4")])


def main():
    points = [tuple(float(v) for v in p.split(":")) for p in sys.argv[2].split(",") if p]
    records = np.zeros(len(points), dtype=RECORD)
    for i, (x, y) in enumerate(points):
        records[i] = (11 if i == 0 else 10, x, y, 0)
    records.tofile(sys.argv[1])


if __name__ == "__main__":
    main()
