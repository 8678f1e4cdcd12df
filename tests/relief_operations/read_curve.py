#!/usr/bin/env python3
"""Prints the records of a curve file as numpy reads them, one line each:
"type x y" for 9-byte point records, "type x y z" for 13-byte vector
records (the record size is the second argument). A file that is no whole
number of records exits with 1, a wrong command line with 2."""
import sys

import numpy as np

POINT = np.dtype([("type", "u1"), ("x", "<f4"), ("y", "<f4")])
VECTOR = np.dtype([("type", "u1"), ("x", "<f4"), ("y", "<f4"), ("z", "<f4")])


def main(argv):
    if len(argv) != 3 or argv[2] not in ("9", "13"):
        print("usage: read_curve.py FILE 9|13")
        return 2
    dtype = POINT if argv[2] == "9" else VECTOR
    data = open(argv[1], "rb").read()
    if len(data) % dtype.itemsize != 0:
        print("not a whole number of %d-byte records: %d bytes" % (dtype.itemsize, len(data)))
        return 1
    for r in np.frombuffer(data, dtype=dtype):
        fields = [str(int(r["type"])), "%.4f" % r["x"], "%.4f" % r["y"]]
        if dtype is VECTOR:
            fields.append("%.4f" % r["z"])
        print(" ".join(fields))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
