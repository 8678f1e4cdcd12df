#!/usr/bin/python3
"""Reads vector files of the relief operation list back with numpy, as
13-byte structured records (type u1, x, y, z little-endian float32).

  check_operation_list.py operations FILE
      one line "n position end" per operation, in file order: an operation
      starts at a type-11 record whose z codes n = round(-(z + 1000)),
      0 < n < 32000; further type-11 records with the same z continue it; it
      ends at the next type-11 record with another z, or at the file's end.
  check_operation_list.py starts FILE
      one line "index type z" per record that starts a contour: type 11, or
      type 10 with z <= -10000 (a pen-up move inside a chain).

Exit 0; 1 when the file is not a whole number of records.
"""
import os
import sys

import numpy as np

RECORD = np.dtype([("type", "u1"), ("x", "<f4"), ("y", "<f4"), ("z", "<f4")])
assert RECORD.itemsize == 13


def records(name):
    if os.path.getsize(name) % RECORD.itemsize:
        sys.exit(f"{name}: not a whole number of 13-byte records")
    return np.fromfile(name, dtype=RECORD)


def operations(rec):
    starts = np.flatnonzero(rec["type"] == 11)
    z = rec["z"][starts]
    numbers = np.rint(-(z.astype(np.float64) + 1000.0))
    valid = (numbers > 0) & (numbers < 32000)
    found = []
    open_z = None
    for at, zi, n, ok in zip(starts, z, numbers, valid):
        if open_z is not None and zi == open_z:
            continue
        if open_z is not None:
            found[-1][2] = int(at)
        open_z = zi if ok else None
        if ok:
            found.append([int(n), int(at), len(rec)])
    return found


def main():
    mode, name = sys.argv[1], sys.argv[2]
    rec = records(name)
    if mode == "operations":
        for n, position, end in operations(rec):
            print(n, position, end)
    elif mode == "starts":
        pen_up = (rec["type"] == 10) & (rec["z"] <= -10000)
        for i in np.flatnonzero((rec["type"] == 11) | pen_up):
            print(int(i), int(rec["type"][i]), f"{float(rec['z'][i]):g}")
    else:
        sys.exit(f"unknown mode {mode}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
