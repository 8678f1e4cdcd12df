#!/usr/bin/env python3
"""Prints the 13-byte vector records of a file, read with numpy.

Usage: read_records.py FILE
One line per record: "type x y z" (floats with 9 significant digits: exact for 4-byte floats), then a last line
"bytes N". A trailing part record is left out.
"""
import sys

import numpy as np

RECORD = np.dtype([("type", "u1"), ("x", "<f4"), ("y", "<f4"), ("z", "<f4")])


def main():
    with open(sys.argv[1], "rb") as f:
        data = f.read()
    records = np.frombuffer(data[: len(data) // 13 * 13], dtype=RECORD)
    for r in records:
        print(f"{int(r['type'])} {float(r['x']):.9g} {float(r['y']):.9g} {float(r['z']):.9g}")
    print(f"bytes {len(data)}")


if __name__ == "__main__":
    main()
