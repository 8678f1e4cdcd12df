#!/usr/bin/env python3
"""A relief placed at a quarter turn on unit grids is numpy's rot90 of the
insert: both seen top row first, the work block at the placement point
holds rot90(insert cells above the lowest) (its edge ring where the scan
reaches it) and no other cell is written.

usage: rot90_check.py INSERT WORKRAW ROWS COLS PX PY
WORKRAW: the work cells as int16, grid order (row 0 at the bottom)."""
import sys

import numpy as np

a = sys.argv[1:]
data = open(a[0], "rb").read()
rows = int(np.frombuffer(data[2:4], "<u2")[0])
cols = int(np.frombuffer(data[4:6], "<u2")[0])
lowest = int(np.frombuffer(data[6:8], "<i2")[0])
insert = np.frombuffer(data[128:128 + rows * cols * 2], "<i2").reshape(rows, cols).astype(np.int64) - lowest
wr, wc, px, py = (int(v) for v in a[2:6])
work = np.fromfile(a[1], "<i2").reshape(wr, wc).astype(np.int64)
image = work[::-1]                      # top row first, as the insert file
turned = np.rot90(insert)               # counter-clockwise
top = wr - 1 - (py + cols - 1)          # image row of the block's top
left = px - (rows - 1)
block = image[top:top + cols, left:left + rows]
# The scan lines run a little above each row's centre, so the block's
# outermost ring (on the placed rectangle's edge) may stay empty; every
# cell written must be rot90's and the inside must be written whole.
written = block != -32767
if (block.shape != turned.shape or not np.array_equal(block[written], turned[written])
        or not written[1:-1, 1:-1].all()):
    print("block\n", block, "\nrot90\n", turned)
    sys.exit(1)
rest = image.copy()
rest[top:top + cols, left:left + rows] = -32767
if np.any(rest != -32767):
    print("cells written outside the block:", np.argwhere(rest != -32767)[:5])
    sys.exit(1)
print("ok")
