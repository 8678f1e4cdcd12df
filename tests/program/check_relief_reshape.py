#!/usr/bin/python3
"""The fixture of the relief reshaping runs and their checks, with numpy.

  check_relief_reshape.py fixture OUT
      a 61 x 41 relief of 1 mm cells (X 0..60, Y 0..40), Z unit 0.01: a
      ramp 3 c + r (c the column, r the file row) and one cell (file row
      20, column 30) raised by 200.
  check_relief_reshape.py spike FIXTURE AFTER
      the raised cell is the mean of its 8 neighbours (16-bit, rounded),
      every other cell as it was.
  check_relief_reshape.py mirror FIXTURE AFTER
      the cells are numpy's fliplr of the fixture's.
  check_relief_reshape.py turn FIXTURE AFTER
      the cells are numpy's rot90 of the fixture's, the steps exchanged.
  check_relief_reshape.py steps FIXTURE AFTER N
      low + round((c - low) / range x N), the header's range low .. low + N.

Exit 0 when everything matches, 1 with the first differences.
"""
import struct
import sys

import numpy as np

ROWS, COLS = 41, 61


def read(name):
    raw = open(name, "rb").read()
    rows, cols, low, high = struct.unpack_from("<HHhh", raw, 2)
    sx, sy, zu = struct.unpack_from("<fff", raw, 10)
    cells = np.frombuffer(raw, "<i2", rows * cols, 128).reshape(rows, cols).astype(np.int64)
    return {"low": low, "high": high, "sx": sx, "sy": sy, "zu": zu}, cells


def fixture(out):
    r, c = np.mgrid[0:ROWS, 0:COLS]
    a = (3 * c + r).astype("<i2")
    a[20, 30] += 200
    h = bytearray(128)
    struct.pack_into("<BBHHhhffffffff", h, 0, 2, 0, ROWS, COLS, 0, int(a.max()), 1.0, 1.0, 0.01, 0.0, 0.0, 0.0,
                     0.0, float(a.max()) * 0.01)
    with open(out, "wb") as f:
        f.write(bytes(h))
        f.write(a.tobytes())
    return 0


def report(got, want, extra=()):
    errors = list(extra)
    if got.shape != want.shape:
        errors.append(f"shape {got.shape} want {want.shape}")
    else:
        for r, c in np.argwhere(got != want)[:5]:
            errors.append(f"cell {r},{c}: {got[r, c]} want {want[r, c]}")
    if errors:
        print("\n".join(errors))
        return 1
    return 0


def main(argv):
    if argv[1] == "fixture":
        return fixture(argv[2])
    hf, a = read(argv[2])
    h, got = read(argv[3])
    if argv[1] == "spike":
        want = a.copy()
        n = a[19:22, 29:32].sum() - a[20, 30]
        want[20, 30] = int(np.trunc(n / 8 + 0.5 * np.sign(n)))
        return report(got, want)
    if argv[1] == "mirror":
        return report(got, np.fliplr(a))
    if argv[1] == "turn":
        extra = [] if (h["sx"], h["sy"]) == (hf["sy"], hf["sx"]) else [f"steps {h['sx']} {h['sy']}"]
        return report(got, np.rot90(a), extra)
    if argv[1] == "steps":
        n = int(argv[4])
        low, rng = hf["low"], hf["high"] - hf["low"]
        want = low + np.round((a - low) / rng * n).astype(np.int64)
        extra = [] if (h["low"], h["high"]) == (low, low + n) else [f"range {h['low']}..{h['high']}"]
        return report(got, want, extra)
    print("unknown command " + argv[1])
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
