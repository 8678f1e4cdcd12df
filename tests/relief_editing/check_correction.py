#!/usr/bin/python3
"""The correction filter's fixtures and its reference, scipy's grey closing.

  check_correction.py fixture OUT KIND
      a 16-bit relief of 60 x 50 cells (0.5 mm, Z unit 0.01): a dome on a
      flat base at 0; KIND "grooves" cuts two grooves one cell wide, one
      two cells wide and a hole of one cell into it, "smooth" leaves it.
  check_correction.py closing IN OUT RADIUS_CELLS
      OUT equals scipy.ndimage.grey_closing of IN with a flat disk of the
      radius (a flat cutter) within one Z unit on the cells farther than the
      radius from the edges; the header's grid (counts, steps, origins) is
      IN's, and every cell's height (origin Z + Z unit x cell) is checked.
  check_correction.py same IN OUT
      OUT's heights equal IN's within one Z unit everywhere.

Exit 0 when everything matches, 1 with the first differences.
"""
import struct
import sys

import numpy as np
from scipy import ndimage

ROWS, COLS = 50, 60


def read(name):
    raw = open(name, "rb").read()
    rows, cols, low, high = struct.unpack_from("<HHhh", raw, 2)
    sx, sy, zu, ox, oy, oz = struct.unpack_from("<ffffff", raw, 10)
    cells = np.frombuffer(raw, "<i2", rows * cols, 128).reshape(rows, cols).astype(np.float64)
    return (rows, cols, sx, sy, zu, ox, oy), oz + zu * cells, zu


def fixture(out, kind):
    r, c = np.mgrid[0:ROWS, 0:COLS].astype(np.float64)
    d2 = ((r - 25) / 20) ** 2 + ((c - 30) / 24) ** 2
    # A wide bump: curved far more gently than any cutter of 1 mm.
    a = 300 * np.exp(-((r - 25) ** 2 + (c - 30) ** 2) / (2 * 12.0**2))
    if kind == "grooves":
        a = np.where(d2 < 1, 400 * (1 - d2), 0)
        a[10:40, 20] -= 150
        a[25, 12:50] -= 150
        a[10:40, 38:40] -= 120
        a[15, 30] -= 200
    a = np.round(a).astype("<i2")
    h = bytearray(128)
    struct.pack_into("<BBHHhhffffffff", h, 0, 2, 0, ROWS, COLS, int(a.min()), int(a.max()), 0.5, 0.5, 0.01, 10.0,
                     20.0, 0.0, 0.0, 0.0)
    with open(out, "wb") as f:
        f.write(bytes(h))
        f.write(a.tobytes())
    return 0


def report(errors):
    if errors:
        print("\n".join(errors[:8]))
        return 1
    return 0


def main(argv):
    if argv[1] == "fixture":
        return fixture(argv[2], argv[3])
    grid_in, a, zu = read(argv[2])
    grid_out, b, _ = read(argv[3])
    errors = [] if grid_in == grid_out else [f"grid {grid_out} want {grid_in}"]
    if errors:
        return report(errors)
    if argv[1] == "closing":
        rad = float(argv[4])
        k = int(np.ceil(rad))
        y, x = np.mgrid[-k:k + 1, -k:k + 1]
        footprint = x * x + y * y <= rad * rad
        want = ndimage.grey_closing(a, footprint=footprint)
        m = k + 1
        diff = np.abs(b - want)[m:-m, m:-m]
        for r, c in np.argwhere(diff > zu * 1.001)[:8]:
            errors.append(f"cell {r + m},{c + m}: {b[r + m, c + m]:.3f} want {want[r + m, c + m]:.3f}")
        if not np.any(want[m:-m, m:-m] > a[m:-m, m:-m] + 0.5):
            errors.append("the fixture has nothing to fill")
        return report(errors)
    if argv[1] == "same":
        for r, c in np.argwhere(np.abs(b - a) > zu * 1.001)[:8]:
            errors.append(f"cell {r},{c}: {b[r, c]:.3f} want {a[r, c]:.3f}")
        return report(errors)
    print("unknown command " + argv[1])
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
