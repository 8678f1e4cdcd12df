#!/usr/bin/env python3
"""Reads a ".LG1" path export with numpy and prints one line per path block:
"block MINX MINY MAXX MAXY COUNT TRUE", where COUNT is the z of the block's
type-1 record as a 32-bit integer and TRUE the records from that record to
the block's type-9 record, both included. Exit code 1 when the file is not
a whole number of 13-byte records or a block has no end."""
import sys

import numpy as np

RECORD = np.dtype([("type", "u1"), ("x", "<f4"), ("y", "<f4"), ("z", "<f4")])


def main(path):
    data = open(path, "rb").read()
    if len(data) % RECORD.itemsize != 0:
        print("size %d is not a whole number of records" % len(data))
        return 1
    records = np.frombuffer(data, dtype=RECORD)
    counts = np.frombuffer(data, dtype=np.dtype([("type", "u1"), ("x", "<f4"), ("y", "<f4"), ("z", "<i4")]))["z"]
    starts = np.flatnonzero(records["type"] == 1)
    ends = np.flatnonzero(records["type"] == 9)
    print("records %d" % len(records))
    for s in starts:
        later = ends[ends > s]
        if len(later) == 0:
            print("block at %d has no end" % s)
            return 1
        e = later[0]
        maxima = records[s + 1]
        print("block %.3f %.3f %.3f %.3f %d %d %d" % (records["x"][s], records["y"][s], maxima["x"], maxima["y"],
                                                   counts[s], e - s + 1, maxima["type"]))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
