"""numpy side of the relief view run test.

  dome OUT N HIGH          N x N int16 cells of a dome of HIGH cells, raw
  groove FILE X1 Y1 X2 Y2 DEPTH WIDTH
                           the relief file holds a groove DEPTH mm deep along
                           the rectangle's sides (within one cell of the
                           path) and about WIDTH mm wide; inside it is uncut
  pnmsize BMP              netpbm's bmptopnm reads the picture; prints its
                           width and height from the PNM header
"""
import subprocess
import sys

import numpy as np


def header(raw):
    u2 = lambda off: int(np.frombuffer(raw, "<u2", 1, off)[0])
    f4 = lambda off: float(np.frombuffer(raw, "<f4", 1, off)[0])
    return {"rows": u2(2), "cols": u2(4), "dx": f4(10), "dy": f4(14), "zunit": f4(18), "ox": f4(22),
            "oy": f4(26), "oz": f4(30)}


def dome(argv):
    out, n, high = argv[0], int(argv[1]), float(argv[2])
    c = (n - 1) / 2.0
    y, x = np.mgrid[0:n, 0:n]
    r2 = ((x - c) ** 2 + (y - c) ** 2) / (c * c)
    cells = np.round(high * np.sqrt(np.clip(1 - r2, 0, 1))).astype("<i2")
    cells.tofile(out)


def groove(argv):
    name = argv[0]
    x1, y1, x2, y2, depth, width = map(float, argv[1:7])
    raw = open(name, "rb").read()
    h = header(raw)
    n, m = h["cols"], h["rows"]
    cells = np.frombuffer(raw, "<i2", n * m, 128).reshape(m, n)
    z = cells.astype(float) * h["zunit"] + h["oz"]
    xs = h["ox"] + np.arange(n) * h["dx"]
    ys = h["oy"] + (m - 1 - np.arange(m)) * h["dy"]  # file row 0 is the top
    cell = max(h["dx"], h["dy"])
    problems = []
    # Across each horizontal side: the deepest cell within one cell of the
    # path is DEPTH deep, and the cut is WIDTH wide.
    for y in (y1, y2):
        for x in np.linspace(x1 + 5, x2 - 5, 5):
            c = int(np.argmin(abs(xs - x)))
            col = z[:, c]
            near = abs(ys - y) <= cell * 1.01
            deepest = col[near].min()
            if abs(deepest + depth) > 0.02:
                problems.append("side y=%g x=%g: deepest %.4f" % (y, x, deepest))
            cut = (col < -0.005) & (abs(ys - y) < 3 * width)
            w = cut.sum() * h["dy"]
            if abs(w - width) > 2 * cell + 0.05:
                problems.append("side y=%g x=%g: width %.3f" % (y, x, w))
    for x in (x1, x2):
        for y in np.linspace(y1 + 5, y2 - 5, 3):
            r = int(np.argmin(abs(ys - y)))
            row = z[r, :]
            near = abs(xs - x) <= cell * 1.01
            if abs(row[near].min() + depth) > 0.02:
                problems.append("side x=%g y=%g: deepest %.4f" % (x, y, row[near].min()))
    inside = z[(abs(ys - (y1 + y2) / 2) < 3)][:, abs(xs - (x1 + x2) / 2) < 3]
    if inside.size == 0 or abs(inside).max() > 1e-3:
        problems.append("inside cut")
    if problems:
        print("\n".join(problems))
        sys.exit(1)


def pnmsize(argv):
    run = subprocess.run(["bmptopnm", argv[0]], capture_output=True)
    if run.returncode != 0:
        print(run.stderr.decode(errors="replace"))
        sys.exit(1)
    words = run.stdout.split(maxsplit=3)
    if len(words) < 3 or words[0] not in (b"P5", b"P6"):
        print("not a PNM picture: %r" % run.stdout[:20])
        sys.exit(1)
    print(int(words[1]), int(words[2]))


if __name__ == "__main__":
    {"dome": dome, "groove": groove, "pnmsize": pnmsize}[sys.argv[1]](sys.argv[2:])
