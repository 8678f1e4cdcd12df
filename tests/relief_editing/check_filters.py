#!/usr/bin/python3
"""Float relief filters recomputed with numpy, for the filter tests.

  check_filters.py fixture OUT ROWS COLS SEED [SPIKE_ROW SPIKE_COL RAISE]
      writes a float relief (X step 0.5, Y step 0.25): seeded smooth
      heights (a sum of waves, mm) with, when given, one cell raised.
  check_filters.py spike IN OUT T COUNT
  check_filters.py median IN OUT COUNT
  check_filters.py ball IN OUT R
      recompute the filter of IN in single precision, compare with OUT (the
      cells within 1e-5 mm, the header the input's) and the changed count.

Exit 0 when everything matches, 1 with the first differences.
"""
import struct
import sys

import numpy as np

F = np.float32
NOF = F(-9999.999)


def read(name):
    raw = open(name, "rb").read()
    rows, cols = struct.unpack_from("<HH", raw, 2)
    cells = np.frombuffer(raw, "<f4", rows * cols, 128).reshape(rows, cols).copy()
    return raw[:128], cells


def fixture(out, rows, cols, seed, spike=None):
    rng = np.random.default_rng(seed)
    y, x = np.mgrid[0:rows, 0:cols].astype(np.float64)
    z = np.zeros((rows, cols))
    for _ in range(3):
        a, fx, fy, p = rng.uniform(0.2, 1.5), rng.uniform(0.05, 0.4), rng.uniform(0.05, 0.4), rng.uniform(0, 6)
        z += a * np.sin(fx * x + fy * y + p)
    z = z.astype(F)
    if spike is not None:
        r, c, raise_by = spike
        z[r, c] += F(raise_by)
    h = bytearray(128)
    struct.pack_into("<BBHHhhffffffff", h, 0, 10, 10, rows, cols, 0, 0, 0.5, 0.25, 1.0, 10.0, 20.0, 0.0,
                     float(z.min()), float(z.max()))
    with open(out, "wb") as f:
        f.write(bytes(h))
        f.write(z.astype("<f4").tobytes())
    return 0


def spike(a, t):
    a = a.copy()
    t = F(t)
    n = 0
    rows, cols = a.shape
    for r in range(1, rows - 1):
        A, M, B = a[r - 1], a[r], a[r + 1]
        for i in range(1, cols - 1):
            v = M[i]
            pairs = ((M[i - 1], M[i + 1]), (A[i], B[i]), (A[i - 1], B[i + 1]), (A[i + 1], B[i - 1]))
            if all(abs(v - (p + q) / F(2)) > t for p, q in pairs):
                s = F(0)
                for w in (A[i - 1], A[i], A[i + 1], M[i - 1], M[i + 1], B[i - 1], B[i], B[i + 1]):
                    s = F(s + w)
                M[i] = F(s / F(8))
                n += 1
    return a, n


def med3(a, b, c):
    return min(max(c, min(a, b)), max(a, b))


def median(a):
    rows, cols = a.shape
    out = a.copy()
    for r in (0, rows - 1):
        for i in range(1, cols - 1):
            out[r, i] = med3(a[r, i + 1], a[r, i], a[r, i - 1])
    for r in range(1, rows - 1):
        A, M, B = a[r - 1], a[r], a[r + 1]
        for i in (0, cols - 1):
            out[r, i] = med3(B[i], M[i], A[i])
        for i in range(1, cols - 1):
            h = med3(M[i + 1], M[i], M[i - 1])
            if h != M[i]:
                w = med3(B[i], M[i], A[i])
                if w != M[i]:
                    out[r, i] = F((h + w) / F(2))
    return out, int(np.count_nonzero(out != a))


def ball_step(p, v, q, s, r2):
    if v <= NOF or p <= NOF or q <= NOF:
        return v
    m = F((p + q) / F(2))
    d = F((q - p) / F(2))
    ln = F(np.sqrt(F(s * s + d * d)))
    t = F(r2 - ln * ln)
    if t <= 0:
        return m
    k = F(np.sqrt(t))
    if v > m:
        k = -k
    cx = F(-d * k / ln)
    cz = F(m + s * k / ln)
    e = F(np.sqrt(F(r2 - cx * cx)))
    return max(v, F(cz - e)) if v <= m else min(v, F(cz + e))


def ball(a, r, s):
    a = a.copy()
    r = F(r)
    r2 = F(F(r * r) * F(r * r))
    rows, cols = a.shape
    for row in range(1, rows - 1):
        A, M, B = a[row - 1], a[row], a[row + 1]
        for i in range(1, cols - 1):
            M[i] = ball_step(A[i], M[i], B[i], s, r2)
        for i in range(1, cols - 1):
            M[i] = ball_step(M[i - 1], M[i], M[i + 1], s, r2)
        for i in range(cols - 2, 0, -1):
            M[i] = ball_step(M[i + 1], M[i], M[i - 1], s, r2)
    return a


def compare(inp, out, want, count=None, got_count=None):
    head_in, _ = read(inp)
    head_out, got = read(out)
    errors = []
    if head_in[:32] != head_out[:32]:
        errors.append("header differs")
    bad = np.argwhere(np.abs(got.astype(np.float64) - want.astype(np.float64)) > 1e-5)
    for r, c in bad[:5]:
        errors.append(f"cell {r},{c}: {got[r, c]} want {want[r, c]}")
    if count is not None and count != got_count:
        errors.append(f"count {got_count} want {count}")
    if errors:
        print("\n".join(errors))
        return 1
    return 0


def main(argv):
    cmd = argv[1]
    if cmd == "fixture":
        spike_at = (int(argv[6]), int(argv[7]), float(argv[8])) if len(argv) > 8 else None
        return fixture(argv[2], int(argv[3]), int(argv[4]), int(argv[5]), spike_at)
    _, a = read(argv[2])
    if cmd == "spike":
        want, n = spike(a, float(argv[4]))
        return compare(argv[2], argv[3], want, n, int(argv[5]))
    if cmd == "median":
        want, n = median(a)
        return compare(argv[2], argv[3], want, n, int(argv[4]))
    if cmd == "ball":
        return compare(argv[2], argv[3], ball(a, float(argv[4]), F(0.5)))
    print("unknown command " + cmd)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
